#include "shared/widgets/picker_list.h"

#include "shared/theme/app_theme.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/widgets/painted_font.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int gap = 8; // between the cards
constexpr int pickerListPadding = 12;
constexpr int pickerListIconSize = 22;
constexpr int rowRole = Qt::UserRole + 1;

QFont titleFont(QFont font)
{
    font.setBold(true);
    return font;
}

QFont smallFont(const QFont& font)
{
    return scaledFont(font, 0.88);
}

// Paints a PickerRow as a card with its hover, current, focus and disabled looks.
class PickerRowDelegate final : public QStyledItemDelegate {
public:
    explicit PickerRowDelegate(PickerList* list)
        : QStyledItemDelegate(list)
        , list_(list)
    { }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto row = index.data(rowRole).value<const PickerRow*>();
        const int lines = row == nullptr || row->subtitle.isEmpty() ? 0 : int(row->subtitle.count(u'\n')) + 1;
        const int height
            = QFontMetrics(fontForText(titleFont(option.font), row ? row->title : QString())).height()
            + lines * QFontMetrics(smallFont(option.font)).lineSpacing();
        return { list_->cellWidth(), std::max(height, pickerListIconSize) + 2 * pickerListPadding + gap };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto row = index.data(rowRole).value<const PickerRow*>();
        if (row == nullptr) {
            return;
        }
        const ThemeColors& colors = ThemeColors::of(option.widget);
        const QRect card = option.rect.adjusted(0, 0, -gap, -gap);
        const bool hovered = row->enabled && option.state.testFlag(QStyle::State_MouseOver);
        const bool current = option.state.testFlag(QStyle::State_HasFocus)
            || (option.widget != nullptr && option.widget->hasFocus()
                && option.state.testFlag(QStyle::State_Selected));
        painter->save();
        // A row draws inside itself, however tall its text's marks stack.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        QColor fill = colors.card;
        if (row->marked) {
            fill = colors.primaryContainer;
            fill.setAlphaF(0.45f);
        }
        painter->fillPath(shape, fill);
        if (hovered || current) {
            QColor tint = colors.primary;
            tint.setAlphaF(option.state.testFlag(QStyle::State_Sunken) ? 0.16f : 0.08f);
            painter->fillPath(shape, tint);
        }
        painter->setPen(
            QPen(current ? colors.primary : (row->marked ? colors.primary : colors.outlineVariant),
                current ? 2.0 : 1.0));
        painter->drawPath(shape);

        QColor muted = colors.onSurface;
        muted.setAlphaF(0.38f);
        const QColor iconColor = !row->enabled && !row->marked
            ? muted
            : (row->iconColor.isValid() ? row->iconColor : colors.primary);
        const QRect iconRect(card.left() + pickerListPadding, card.top() + pickerListPadding,
            pickerListIconSize, pickerListIconSize);
        painter->drawPixmap(iconRect,
            AppIcons::pixmap(row->marked ? AppIcon::check : row->icon, iconColor, pickerListIconSize,
                painter->device()->devicePixelRatioF()));

        int right = card.right() - pickerListPadding;
        const QFont small = smallFont(option.font);
        if (!row->badge.isEmpty()) {
            const QFont badgeFont = titleFont(small);
            const QFontMetrics metrics(badgeFont);
            const int width = metrics.horizontalAdvance(row->badge) + 16;
            const QRect pill(right - width, card.top() + pickerListPadding, width, metrics.height() + 4);
            QColor badgeFill = row->badgeColor;
            badgeFill.setAlphaF(0.12f);
            QColor border = row->badgeColor;
            border.setAlphaF(0.45f);
            painter->setPen(QPen(border, 1));
            painter->setBrush(badgeFill);
            painter->drawRoundedRect(
                QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), pill.height() / 2.0, pill.height() / 2.0);
            painter->setFont(badgeFont);
            painter->setPen(row->badgeColor);
            painter->drawText(pill, Qt::AlignCenter, row->badge);
            right = pill.left() - 8;
        }
        const int left = iconRect.right() + 12;
        const QFont title = fontForText(titleFont(option.font), row->title);
        painter->setFont(title);
        painter->setPen(row->enabled || row->marked ? colors.onSurface : muted);
        const QFontMetrics titleMetrics(title);
        const QRect titleRect(left, card.top() + pickerListPadding, right - left, titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(row->title, Qt::ElideRight, titleRect.width()));
        if (!row->subtitle.isEmpty()) {
            painter->setPen(colors.onSurfaceVariant);
            const QFontMetrics metrics(small);
            int top = titleRect.bottom() + 1;
            const int width = card.right() - pickerListPadding - left;
            for (const QString& line : row->subtitle.split(u'\n')) {
                painter->setFont(fontForText(small, line));
                painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(line, Qt::ElideRight, width));
                top += metrics.lineSpacing();
            }
        }
        painter->restore();
    }

private:
    PickerList* list_;
};

} // namespace

class PickerList::Model final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
            return {};
        }
        const PickerRow& row = rows[index.row()];
        switch (role) {
        case rowRole:
            return QVariant::fromValue(&row);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.title;
        case Qt::ToolTipRole:
            return plainToolTip(row.subtitle);
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
            return Qt::NoItemFlags;
        }
        return rows[index.row()].enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void replace(QList<PickerRow> next)
    {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    }

    QList<PickerRow> rows;
};

PickerList::PickerList(QWidget* parent)
    : QListView(parent)
    , model_(new Model(this))
{
    setModel(model_);
    setItemDelegate(new PickerRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this, &PickerList::pick);
}

void PickerList::setRows(QList<PickerRow> rows)
{
    model_->replace(std::move(rows));
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->rows[row].enabled) {
            setCurrentIndex(model_->index(row));
            break;
        }
    }
    placeRows();
}

const QList<PickerRow>& PickerList::rows() const
{
    return model_->rows;
}

void PickerList::setTwoColumnWidth(int width)
{
    twoColumnWidth_ = width;
    placeRows();
}

void PickerList::setFitsRows(bool fits)
{
    fitsRows_ = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setStyleSheet(
        fits ? QStringLiteral("QAbstractItemView { border: none; background: transparent; }") : QString());
    placeRows();
}

QSize PickerList::sizeHint() const
{
    return { 320, 240 };
}

void PickerList::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        pick(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void PickerList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placeRows();
}

bool PickerList::viewportEvent(QEvent* event)
{
    // The viewport also changes width without the list (a scroll bar comes or
    // goes): the cells and the flow follow it, or tiles sized for the wider
    // viewport no longer stand two in a line.
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            placeRows();
        }
    }
    return QListView::viewportEvent(event);
}

void PickerList::pick(const QModelIndex& index)
{
    if (index.isValid() && model_->rows[index.row()].enabled) {
        Q_EMIT picked(index.row());
    }
}

int PickerList::cellWidth() const
{
    const int width = viewport()->width();
    if (!twoColumns()) {
        return width;
    }
    // The list lays its rows out in its largest viewport less a scroll bar that
    // the rows may bring, measured on the scroll bar as the style sheet draws
    // it: two cells of half of that always stand side by side.
    const int extent
        = verticalScrollBar()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return (std::min(width, maximumViewportSize().width()) - extent) / 2 - 1;
}

bool PickerList::twoColumns() const
{
    // The list's own width, not the viewport's: a scroll bar that comes with the rows
    // must not turn two columns into one (and back), moving the tiles under the pointer.
    return twoColumnWidth_ > 0 && contentsRect().width() >= twoColumnWidth_;
}

void PickerList::placeRows()
{
    // Cells of half the width wrap into two columns.
    const bool two = twoColumns();
    if (isWrapping() != two) {
        setFlow(two ? QListView::LeftToRight : QListView::TopToBottom);
        setWrapping(two);
    }
    scheduleDelayedItemsLayout();
    if (fitsRows_) {
        setFixedHeight(rowsHeight() + 2 * frameWidth());
    }
}

int PickerList::rowsHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int perLine = twoColumns() ? 2 : 1;
    int height = 0;
    for (int first = 0; first < model_->rowCount(); first += perLine) {
        int line = 0;
        for (int row = first; row < std::min(first + perLine, model_->rowCount()); ++row) {
            line = std::max(line, itemDelegate()->sizeHint(option, model_->index(row)).height());
        }
        height += line;
    }
    return height;
}

} // namespace dovrenta

#include "moc_picker_list.cpp"

/*
 * Shows ranked help articles as rows of an icon, a bold title and a subtitle, and reports the one
 * the user picks. showResults turns the results into plain rows, rebuilds the model only when they
 * differ from the last ones, then highlights the shown article. The delegate measures and paints
 * from the model's roles, wrapping text through the same helper in both so that the row height
 * matches what is drawn. A click or activation reads the article's id back from its role and emits
 * it.
 */
#include "features/help/presentation/help_result_list.h"

#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace dovrenta {

namespace {

constexpr int padding = 12;
constexpr int iconSize = 20;
constexpr int maxLines = 2;
constexpr int lineGap = 2;

// The lines of `text` in `width`, at most maxLines, the last one elided.
QStringList linesOf(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since setting it is what breaks
        // the text.
        line.setLineWidth(width);
        // With maxLines at 2 this is reached on the second line, which takes all the remaining
        // text rather than its own share, so that eliding can tell whether something is cut off.
        // simplified() turns line breaks into spaces, keeping it to one line.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(
                text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The rectangle may have no width yet when the view asks for a hint; 300 then stands in
        // for the row's width.
        const int width = textWidth(option.rect.width() > 0 ? option.rect.width() : 300);
        const int lines
            = int(linesOf(index.data(Qt::DisplayRole).toString(), titleFont(option), width).size())
            + int(linesOf(index.data(HelpResultList::subtitleRole).toString(), option.font, width).size());
        // Title and subtitle lines are both counted at the bold font's height. With a height of
        // 16, one title line and two subtitle lines give 24 + 3 * 18 = 78.
        const int lineHeight = QFontMetrics(titleFont(option)).height() + lineGap;
        return { width, 2 * padding + std::max(lines, 1) * lineHeight };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ThemeColors& colors = ThemeColors::of(qobject_cast<QWidget*>(parent()));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box = option.rect;
        // Selection wins over focus and focus over hover: a selected row gets the full container
        // colour, the others a tint of the text colour, 12 % for focus and 6 % for hover.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor fill
                = option.state & QStyle::State_Selected ? colors.secondaryContainer : colors.onSurface;
            if (!(option.state & QStyle::State_Selected)) {
                fill.setAlphaF(option.state & QStyle::State_HasFocus ? 0.12f : 0.06f);
            }
            painter->fillRect(box, fill);
        }
        // The last row has no divider below it.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(colors.outlineVariant);
            painter->drawLine(box.left() + padding, box.bottom(), box.right() - padding, box.bottom());
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(painter, QRect(box.left() + padding, box.top() + padding, iconSize, iconSize));
        const int left = box.left() + padding + iconSize + padding;
        const int width = textWidth(box.width());
        int top = box.top() + padding;
        // Each line drawn moves `top` down, so the subtitle starts below the title whether that
        // took one line or two; the title must therefore be drawn first.
        const auto draw = [&](const QString& text, const QFont& font, const QColor& color) {
            painter->setFont(font);
            painter->setPen(color);
            const int height = QFontMetrics(font).height();
            for (const QString& line : linesOf(text, font, width)) {
                painter->drawText(QRect(left, top, width, height), Qt::AlignLeft | Qt::AlignVCenter, line);
                top += height + lineGap;
            }
        };
        const bool selected = option.state & QStyle::State_Selected;
        draw(index.data(Qt::DisplayRole).toString(), titleFont(option),
            selected ? colors.onSecondaryContainer : colors.onSurface);
        draw(index.data(HelpResultList::subtitleRole).toString(), option.font,
            selected ? colors.onSecondaryContainer : colors.onSurfaceVariant);
        painter->restore();
    }

private:
    // The three paddings lie before the icon, between icon and text, and after the text. A row of
    // 300 leaves 300 - 36 - 20 = 244; one of 80 would leave 24 and is given 40.
    static int textWidth(int rowWidth) { return std::max(rowWidth - 3 * padding - iconSize, 40); }
    static QFont titleFont(const QStyleOptionViewItem& option)
    {
        QFont font = option.font;
        font.setBold(true);
        return font;
    }
};

} // namespace

HelpResultList::HelpResultList(QWidget* parent)
    : QListView(parent)
    , model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("helpResults"));
    setModel(model_);
    setItemDelegate(new ResultDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Wrapping depends on the width, so the rows are laid out again when the view is resized, and
    // their heights may differ from row to row.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Serves mouse and keyboard alike. A double click can arrive through both signals, so
    // receivers may get the same id more than once.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid()) {
            Q_EMIT articleChosen(index.data(articleIdRole).toString());
        }
    };
    connect(this, &QListView::clicked, this, choose);
    connect(this, &QListView::activated, this, choose);
}

void HelpResultList::showResults(const QList<HelpSearchResult>& results, const HelpDocsCatalog& visible,
    const std::optional<QString>& shownArticleId, const HelpTexts& texts)
{
    // The rows are gathered as plain values first because they can be compared, which the model's
    // items and icons cannot. The translated texts are part of the comparison, so a change of
    // language also rebuilds the list.
    QList<Row> rows;
    for (const HelpSearchResult& result : results) {
        const HelpArticle& article = result.article;
        // An article whose category is not among the visible ones is still listed, under the
        // general help label.
        const HelpCategory* category = visible.categoryById(article.categoryId);
        rows.append({ article.id, article.type, texts.title(article),
            (category ? texts.label(*category) : texts.t("common.help", "Help")) + QStringLiteral(" - ")
                + texts.summary(article) });
    }
    // The same rows stay, so that a press on one of them is not answered by
    // removing it under the pointer.
    if (rows != rows_) {
        rows_ = rows;
        model_->clear();
        for (const Row& row : rows_) {
            auto* item = new QStandardItem(
                AppIcons::icon(helpArticleTypeIcon(row.type), &ThemeColors::primary), row.title);
            item->setData(row.subtitle, subtitleRole);
            item->setData(row.id, articleIdRole);
            model_->appendRow(item);
        }
    }
    // No shown article equals no row's id, so that case also ends in a cleared selection.
    const auto shown = std::find_if(
        rows_.cbegin(), rows_.cend(), [&shownArticleId](const Row& row) { return row.id == shownArticleId; });
    if (shown == rows_.cend()) {
        clearSelection();
    } else {
        // In single selection mode this selects the row as well. It emits neither clicked nor
        // activated, so highlighting a row does not choose its article again.
        setCurrentIndex(model_->index(int(shown - rows_.cbegin()), 0));
    }
}

} // namespace dovrenta

#include "moc_help_result_list.cpp"

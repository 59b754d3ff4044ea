/*
 * Shows the saved drafts as painted cards in a sheet where one can be picked or deleted, and has a
 * separate dialog that asks for a draft's label. pick starts a refresh and opens the sheet, whose
 * model follows the drafts provider and hands its rows to the delegate; the delegate lays out,
 * paints and hit-tests a card from one set of rectangles. The list turns keys, clicks and presses
 * on the bin into two callbacks. Both start detached tasks, which make sure the sheet still exists
 * before they answer or delete.
 */
#include "features/pos/presentation/pos_drafts_sheet.h"

#include "core/localization/app_localization_providers.h"
#include "core/utils/detached.h"
#include "core/utils/money_format.h"
#include "features/pos/application/pos_failure_text.h"
#include "features/pos/data/pos_draft_repository.h"
#include "features/pos/presentation/pos_picker_texts.h"
#include "features/pos/presentation/widget_pos_interactions.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/dialog_parts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/row_list_model.h"
#include "shared/widgets/sheet_parts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>

namespace dovrenta {

namespace {

// The gap belongs to the row and not to the card: removeRect and partsOf cut it off the row's
// bottom, and sizeHint adds it back.
constexpr int cardGap = 10; // between the cards
constexpr int padding = 14;
constexpr int badgeSize = 36;
constexpr int removeSize = 36;
constexpr int chipIconSize = 16;

QFont sizedFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont titleFont(const QFont& base)
{
    return sizedFont(base, 15, QFont::Black);
}

QFont summaryFont(const QFont& base)
{
    return sizedFont(base, 13, QFont::Normal);
}

QFont peopleFont(const QFont& base)
{
    return sizedFont(base, 12, QFont::Normal);
}

QFont chipFont(const QFont& base)
{
    return sizedFont(base, 12, QFont::Bold);
}

// The pattern is taken by value, so the caller's text stays as it was. With the name "name" and
// the value "Ben", "Edited by {name}" becomes "Edited by Ben"; a pattern without the placeholder
// comes back unchanged.
QString filled(QString pattern, const char* name, const QString& value)
{
    return pattern.replace(u'{' + QLatin1String(name) + u'}', value);
}

// Gives null for an invalid index or a row without a draft, so callers test it first. The pointer
// leads to a row and is not to be kept across a change of the model or a wait.
const PosDraft* draftAt(const QModelIndex& index)
{
    return index.data(PosDraftTile::draftRole).value<const PosDraft*>();
}

// The drafts list: Enter picks the current card, Delete deletes it; a click
// on a card's bin deletes its draft instead of picking it.
class DraftList final : public QListView {
public:
    // Both callbacks must be set before the list gets input, since calling an empty std::function
    // throws. The sheet sets them in its constructor.
    std::function<void(const QModelIndex&)> pick;
    std::function<void(const QModelIndex&)> remove;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex current = currentIndex();
        // Return is the main key and Enter the one on the number pad; both pick. Without a current
        // card the key goes on to the base class.
        if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            pick(current);
            return;
        }
        if (current.isValid() && event->key() == Qt::Key_Delete) {
            remove(current);
            return;
        }
        QListView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Set anew on every press, so a press elsewhere also clears what an earlier one left. A
        // press on a bin is kept from the base class: it neither moves the selection nor leads to
        // the clicked signal that would pick the draft.
        pressedBin_ = binAt(event);
        if (pressedBin_.isValid()) {
            viewport()->update(visualRect(pressedBin_));
        } else {
            QListView::mousePressEvent(event);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!pressedBin_.isValid()) {
            QListView::mouseReleaseEvent(event);
            return;
        }
        // The member is emptied before remove runs, so the press is used up whatever the callback
        // does. The persistent index follows its card when rows are inserted or removed while the
        // button is down, and turns invalid if the card itself goes.
        const QPersistentModelIndex pressed = std::exchange(pressedBin_, {});
        // Press and release must be on the same card's bin. Sliding off before letting go cancels
        // the deletion, and so does releasing another button first.
        if (binAt(event) == pressed) {
            remove(pressed);
        }
    }

private:
    // The card whose bin the left button is on; none elsewhere.
    QPersistentModelIndex binAt(const QMouseEvent* event) const
    {
        const QPoint point = event->position().toPoint();
        const QModelIndex index = indexAt(point);
        // The bin's place is worked out from the row's rectangle by the same function that places
        // it for painting, so the clickable square matches the drawn one.
        return event->button() == Qt::LeftButton && index.isValid()
                && PosDraftTile::removeRect(visualRect(index)).contains(point)
            ? QPersistentModelIndex(index)
            : QPersistentModelIndex();
    }

    QPersistentModelIndex pressedBin_;
};

// Deletes the draft on every device once the user has said yes to `question`.
QCoro::Task<> deleteOnceConfirmed(
    ProviderContainer& container, QPointer<QWidget> context, ConfirmationTexts question, QString draftId)
{
    // The container is held by reference and read again after the wait, so it must outlive this
    // task. The question and the id are the task's own copies.
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto asking = dialogs->confirm(context, std::move(question));
    // context turns null if the sheet is destroyed while the question is open; then nothing is
    // deleted, even after a yes.
    if (!co_await std::move(asking) || !context) {
        co_return;
    }
    // No lock session goes with it: the draft is not being sent.
    auto deleting = container.read(posDraftRepositoryProvider)->deleteDraft(std::move(draftId));
    co_await std::move(deleting);
}

// Hands over the draft once the pull under way has ended, and only while it is
// still here: a draft sent or deleted on another device meanwhile is not taken
// up again. The copy handed over is the one stored now.
QCoro::Task<> chooseWhileStillHere(std::shared_ptr<PosDraftRepository> drafts, QPointer<QWidget> sheet,
    QString draftId, std::function<void(PosDraft)> answer)
{
    // The shared pointer, taken by value, keeps the repository alive across both waits.
    auto pulling = drafts->untilPulled();
    co_await std::move(pulling);
    auto reading = drafts->localDraft(std::move(draftId));
    const std::optional<PosDraft> current = co_await std::move(reading);
    // Both can fail by now: the sheet may have closed during the waits, or the draft may be gone
    // from the store. In either case no answer is given and an open sheet stays open.
    if (sheet && current) {
        answer(*current);
    }
}

} // namespace

// ---- The label dialog ----

QCoro::Task<std::optional<QString>> DraftLabelDialog::ask(
    QPointer<QWidget> context, AppTranslations texts, QString initialLabel)
{
    if (!context) {
        co_return std::nullopt;
    }
    const QString title = texts.t("pos.drafts.save", "Save draft");
    QDialog* dialog = newThemedDialog(context->window(), dialogName, title);
    // Relies on newThemedDialog giving the dialog a QVBoxLayout; the cast is not checked.
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    column->addWidget(dialogTitle(title));
    auto* field = new QLineEdit(initialLabel);
    field->setObjectName(QLatin1String(fieldName));
    column->addWidget(captionedField(texts.t("pos.drafts.label", "Draft label"), field));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = dialogButton(texts.t("common.cancel", "Cancel"), cancelName, ButtonStyle::text);
    QPushButton* save = dialogButton(texts.t("common.save", "Save"), saveName, ButtonStyle::filled);
    // Enter in the field presses Save.
    save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    // Shared between the Save handler and this coroutine, so the result is read after the dialog
    // has ended without touching the field again.
    auto label = std::make_shared<QString>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field, label] {
        const QString typed = field->text().trimmed();
        // A blank label does not close the dialog. "  Table 4 " is accepted as "Table 4", while a
        // text of spaces leaves the dialog open.
        if (!typed.isEmpty()) {
            *label = typed;
            dialog->accept();
        }
    });
    auto showing = showDialog(dialog);
    // Has to come before the wait below, which ends only when the dialog is finished.
    field->setFocus(Qt::OtherFocusReason);
    const int result = co_await std::move(showing);
    co_return result == QDialog::Accepted ? std::optional(*label) : std::nullopt;
}

// ---- The sync chip ----

DraftSyncChip::DraftSyncChip(const AppTranslations& texts, const PosDraft& draft)
    : kind_(draft.syncStatus == pos_draft_status::pending  ? Kind::pending
            : draft.syncStatus == pos_draft_status::failed ? Kind::failed
                                                           : Kind::synced)
{
    // kind_ is synced for any status other than pending and failed, so an unknown status also
    // reads as synced.
    switch (kind_) {
    case Kind::pending:
        label_ = texts.t("pos.drafts.sync_pending", "Sync pending");
        break;
    case Kind::failed:
        label_ = texts.t("pos.drafts.sync_failed", "Saved offline");
        break;
    case Kind::synced:
        label_ = texts.t("pos.drafts.synced", "Synced");
        break;
    }
    // The tooltip follows the error and not the kind: a stored error that is not blank is shown in
    // readable form, otherwise the tooltip repeats the label.
    const QString error = draft.syncError.value_or(QString()).trimmed();
    toolTip_ = error.isEmpty() ? label_ : shownText(texts, friendlyPosError(error));
}

AppIcon DraftSyncChip::icon() const
{
    switch (kind_) {
    case Kind::pending:
        return AppIcon::cloudUpload;
    case Kind::failed:
        return AppIcon::cloudOff;
    case Kind::synced:
        break;
    }
    return AppIcon::cloudDone;
}

QColor DraftSyncChip::color(const ThemeColors& colors) const
{
    switch (kind_) {
    case Kind::pending:
        // A theme may leave the tertiary colour unset; the secondary one then stands in.
        return colors.tertiary.isValid() ? colors.tertiary : colors.secondary;
    case Kind::failed:
        return colors.error;
    case Kind::synced:
        break;
    }
    return colors.primary;
}

// Adds up, from the left, the margin, the icon, a gap, the label and the right margin. A label 70
// px wide gives 8 + 16 + 4 + 70 + 10 = 108 px. paint must place its parts to fit this sum.
QSize DraftSyncChip::size(const QFont& font) const
{
    const QFontMetrics metrics(font);
    return { 8 + chipIconSize + 4 + metrics.horizontalAdvance(label_) + 10,
        std::max(chipIconSize, metrics.height()) + 6 };
}

void DraftSyncChip::paint(
    QPainter& painter, const QRect& rect, const ThemeColors& colors, const QFont& font) const
{
    const QColor ink = color(colors);
    QColor border = ink;
    border.setAlphaF(0.45f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the middle of the 1 px pen on pixel centres, which keeps the
    // outline inside rect. A radius of half the height makes the ends round.
    painter.drawRoundedRect(
        QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
    // The added 1 makes up for center() rounding down on an even height. In a chip 22 px high with
    // its top at 0, center().y() is 10, so the icon covers rows 3 to 18, with three rows free on
    // each side.
    const QRect iconRect(
        rect.left() + 8, rect.center().y() - chipIconSize / 2 + 1, chipIconSize, chipIconSize);
    painter.drawPixmap(
        iconRect, AppIcons::pixmap(icon(), ink, chipIconSize, painter.device()->devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(
        rect.adjusted(iconRect.right() - rect.left() + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label_);
    painter.restore();
}

// ---- The draft card ----

struct PosDraftTile::Parts {
    // sizeHint, paint and helpEvent all take their rectangles from this one struct, so a card's
    // height, its drawing and its tooltips agree.
    Lines lines;
    DraftSyncChip chip;
    QRect card;
    QRect badge;
    QRect title;
    QRect summary;
    QRect chipRect;
    QList<QRect> people;
    QRect remove;
};

// Used for the painted card and for the list's accessible text, so both say the same.
PosDraftTile::Lines PosDraftTile::linesOf(const AppTranslations& texts, const PosDraft& draft)
{
    Lines lines { .title = draft.contextLabel(),
        .summary = posOrderModeText(texts, draft.orderType) + u" - " + formatMoney(draft.total()) };
    const QString creator = draft.createdByUserName.value_or(QString());
    const QString editor = draft.lastEditedByUserName.value_or(QString());
    if (!creator.trimmed().isEmpty()) {
        lines.people.append(filled(texts.t("pos.drafts.created_by", "Created by {name}"), "name", creator));
    }
    // An editor who is also the creator gets no line of their own. The names are compared as
    // stored, without trimming.
    if (!editor.trimmed().isEmpty() && editor != creator) {
        lines.people.append(filled(texts.t("pos.drafts.edited_by", "Edited by {name}"), "name", editor));
    }
    // A single name would add nothing to the lines above. With creator Ann, last editor Ben and
    // both in editorNames, the card has three lines: created by Ann, edited by Ben, and the
    // editors Ann, Ben.
    if (draft.editorNames.size() >= 2) {
        lines.people.append(filled(texts.t("pos.drafts.editors", "Editors: {names}"), "names",
            draft.editorNames.join(QStringLiteral(", "))));
    }
    return lines;
}

PosDraftTile::PosDraftTile(const AppTranslations& texts, QObject* parent)
    : QStyledItemDelegate(parent)
    , texts_(texts)
{ }

// Static and based on the row's rectangle alone, so the list can hit-test without laying out the
// texts. For a row of 400 by 100 px at the origin the card is 90 px high, and the square starts at
// x = 399 - 14 - 36 + 6 = 355 and y = (90 - 36) / 2 = 27.
QRect PosDraftTile::removeRect(const QRect& itemRect)
{
    const QRect card = itemRect.adjusted(0, 0, 0, -cardGap);
    return { card.right() - padding - removeSize + 6, card.top() + (card.height() - removeSize) / 2,
        removeSize, removeSize };
}

PosDraftTile::Parts PosDraftTile::partsOf(const QStyleOptionViewItem& option, const PosDraft& draft) const
{
    Parts parts { .lines = linesOf(texts_, draft), .chip = DraftSyncChip(texts_, draft) };
    parts.card = option.rect.adjusted(0, 0, 0, -cardGap);
    parts.remove = removeRect(option.rect);
    parts.badge = QRect(parts.card.left() + padding, parts.card.top() + (parts.card.height() - badgeSize) / 2,
        badgeSize, badgeSize);
    // right() is the last pixel inside a QRect, hence the added 1. In a row 400 px wide the badge
    // covers 14 to 49, so the texts start at 62 and end before 355 - 8 = 347.
    const int left = parts.badge.right() + 1 + 12;
    const int right = parts.remove.left() - 8;
    const int titleHeight = QFontMetrics(titleFont(option.font)).height();
    parts.title = QRect(left, parts.card.top() + padding, right - left, titleHeight);
    const QSize chip = parts.chip.size(chipFont(option.font));
    const QFontMetrics summary(summaryFont(option.font));
    const int rowHeight = std::max(chip.height(), summary.height());
    const int rowTop = parts.title.bottom() + 1 + 4;
    // The summary may take what the chip leaves; the chip follows the summary's text.
    const int summaryRoom = std::max(0, right - left - chip.width() - 10);
    parts.summary = QRect(left, rowTop, summaryRoom, rowHeight);
    // With 285 px between the edges and a chip of 100, the summary gets 175 at most. A text of 120
    // puts the chip at 62 + 120 + 10 = 192; one of 300 is cut to 175 and puts it at 247, where it
    // ends right at the edge.
    const int chipLeft = left + std::min(summary.horizontalAdvance(parts.lines.summary), summaryRoom) + 10;
    parts.chipRect = QRect(QPoint(chipLeft, rowTop + (rowHeight - chip.height()) / 2), chip);
    int top = rowTop + rowHeight + 4;
    const int lineSpacing = QFontMetrics(peopleFont(option.font)).lineSpacing();
    for (qsizetype i = 0; i < parts.lines.people.size(); ++i) {
        parts.people.append(QRect(left, top, right - left, lineSpacing));
        top += lineSpacing;
    }
    return parts;
}

// Lays the card out as paint does and measures from the title to the last line. These rectangles
// hang from the card's top, so the height of the rectangle passed in does not affect the result.
QSize PosDraftTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PosDraft* draft = draftAt(index);
    if (draft == nullptr) {
        return {};
    }
    const Parts parts = partsOf(option, *draft);
    // With a title of 18 px, a row of 22 and one people line of 15, the content is 18 + 4 + 22 + 4
    // + 15 = 63 px, and the row becomes 63 + 28 + 10 = 101. Shorter content than the badge counts
    // as the badge's 36 px.
    const int content = (parts.people.isEmpty() ? parts.summary.bottom() : parts.people.last().bottom()) + 1
        - parts.title.top();
    // A card takes the list's whole width.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return { view != nullptr ? view->viewport()->width() : option.rect.width(),
        std::max(content, badgeSize) + 2 * padding + cardGap };
}

void PosDraftTile::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PosDraft* draft = draftAt(index);
    if (draft == nullptr) {
        return;
    }
    const ThemeColors& colors = ThemeColors::of(option.widget);
    const Parts parts = partsOf(option, *draft);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The option says only that the mouse is over the row, so the cursor's own position is needed
    // to tell the bin from the rest of the card.
    const QPoint mouse = view != nullptr ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool overRemove = hovered && parts.remove.contains(mouse);
    // The list keeps a press on the bin to itself, so the button held shows it.
    const bool pressed = option.state.testFlag(QStyle::State_Sunken)
        || (overRemove && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    // A selected card counts as current only while the list has the keyboard, so the strong border
    // goes when the focus moves to another control.
    const bool current = option.state.testFlag(QStyle::State_HasFocus)
        || (view != nullptr && view->hasFocus() && option.state.testFlag(QStyle::State_Selected));

    painter->save();
    // A row draws inside itself, however tall its text's marks stack.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(parts.card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter->fillPath(shape, colors.card);
    // Over the bin the hover tint moves from the card to the bin, which shows that a click there
    // will not pick the draft. The current card keeps its light tint even then.
    if ((hovered && !overRemove) || current) {
        QColor tint = colors.primary;
        tint.setAlphaF(pressed && !overRemove ? 0.16f : 0.08f);
        painter->fillPath(shape, tint);
    }
    painter->setPen(QPen(current ? colors.primary : colors.outlineVariant, current ? 2.0 : 1.0));
    painter->drawPath(shape);

    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.primaryContainer);
    painter->drawEllipse(parts.badge);
    painter->setFont(sizedFont(option.font, 14, QFont::Bold));
    painter->setPen(colors.onPrimaryContainer);
    painter->drawText(parts.badge, Qt::AlignCenter, QString::number(draft->items.size()));

    // The text is shortened with the metrics of the font it is drawn in. Measuring with another
    // font could cut it too early or let it run past its rectangle.
    const QFont title = fontForText(titleFont(option.font), parts.lines.title);
    painter->setFont(title);
    painter->setPen(colors.onSurface);
    painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(parts.lines.title, Qt::ElideRight, parts.title.width()));
    const QFont summary = summaryFont(option.font);
    painter->setFont(summary);
    painter->setPen(colors.onSurfaceVariant);
    painter->drawText(parts.summary, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(summary).elidedText(parts.lines.summary, Qt::ElideRight, parts.summary.width()));
    parts.chip.paint(*painter, parts.chipRect, colors, chipFont(option.font));
    painter->setPen(colors.onSurfaceVariant);
    for (qsizetype i = 0; i < parts.people.size(); ++i) {
        const QFont people = fontForText(peopleFont(option.font), parts.lines.people[i]);
        painter->setFont(people);
        painter->drawText(parts.people[i], Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(people).elidedText(parts.lines.people[i], Qt::ElideRight, parts.people[i].width()));
    }

    if (overRemove) {
        QColor tint = colors.error;
        tint.setAlphaF(pressed ? 0.2f : 0.1f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawEllipse(parts.remove);
    }
    const int iconSize = 22;
    // center() of the 36 px square is 17 px in, so taking 10 away starts the 22 px icon at 7 and
    // leaves 7 px on each side.
    const QRect bin(
        parts.remove.center() - QPoint(iconSize / 2 - 1, iconSize / 2 - 1), QSize(iconSize, iconSize));
    painter->drawPixmap(bin,
        AppIcons::pixmap(AppIcon::trash, colors.error, iconSize, painter->device()->devicePixelRatioF()));
    painter->restore();
}

bool PosDraftTile::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const PosDraft* draft = draftAt(index);
    if (draft == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const Parts parts = partsOf(option, *draft);
    // The bin is tested first, then the chip; the rest of the card shows the full title, which may
    // be cut short in the drawing.
    const QString tip = parts.remove.contains(event->pos()) ? texts_.t("common.delete", "Delete")
        : parts.chipRect.contains(event->pos())             ? parts.chip.toolTip()
                                                            : parts.lines.title;
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view->viewport());
    return true;
}

// ---- The drafts sheet ----

PosDraftsSheet::PosDraftsSheet(
    ProviderContainer& container, std::function<void(PosDraft)> answer, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("posDraftsSheet"));
    const AppTranslations texts = translationsFromContext(container);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(10);
    header_ = new SheetHeader(texts, texts.t("pos.drafts.title", "POS drafts"));
    column->addWidget(header_);

    auto* list = new DraftList;
    list_ = list;
    list->setObjectName(QStringLiteral("posDraftsList"));
    list->setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt reports mouse moves only while a button is held, and the cards react to
    // hovering.
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take their width from the viewport in sizeHint, so they must be laid out again when
    // the list is resized.
    list->setResizeMode(QListView::Adjust);
    list->viewport()->setAutoFillBackground(false);
    list->setItemDelegate(new PosDraftTile(texts, list));
    auto* model = new RowListModel<PosDraft>(
        container, posDraftsProvider, [](const PosDraft& draft) { return draft.id; },
        [texts](const PosDraft& draft, int role) -> QVariant {
            if (role == PosDraftTile::draftRole) {
                // The pointer is used after this function has returned, so it must lead to the row
                // itself and not to a local copy.
                return QVariant::fromValue(&draft);
            }
            // The delegate paints the card itself, so this text is what assistive tools get: the
            // title, the summary, the sync label and the people lines, one per line.
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
                const PosDraftTile::Lines lines = PosDraftTile::linesOf(texts, draft);
                return (QStringList { lines.title, lines.summary, DraftSyncChip(texts, draft).label() }
                    + lines.people)
                    .join(u'\n');
            }
            return {};
        },
        list);
    list->setModel(model);
    auto* empty = new QLabel(texts.t("pos.drafts.empty", "No POS drafts saved yet."));
    empty->setObjectName(QStringLiteral("posDraftsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    setTextStyle(empty, TextStyle::bodyMedium, TextTone::variant);
    auto* view = new AsyncView(texts, list, empty);
    view->follow(*model);
    column->addWidget(view, 1);
    // Connected after the view's own, so that the page it shows is in place.
    connect(model, &RowListModelBase::statusChanged, this, &PosDraftsSheet::keepKeyboard);
    connect(model, &QAbstractItemModel::rowsInserted, this, &PosDraftsSheet::keepKeyboard);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &PosDraftsSheet::keepKeyboard);

    // Shared by Enter and by clicks. The id is copied into the task, so the row may change or go
    // while the task waits.
    const auto choose = [this, model, answer = std::move(answer)](const QModelIndex& index) {
        if (index.isValid()) {
            auto choosing = chooseWhileStillHere(
                container_.read(posDraftRepositoryProvider), this, model->rowAt(index.row()).id, answer);
            detached(std::move(choosing), "Choosing a POS draft");
        }
    };
    list->pick = choose;
    connect(list, &QListView::clicked, this, choose);
    list->remove = [this](const QModelIndex& index) { remove(index); };
    keepKeyboard();
    // The sheet is not on screen yet, so this asks whether the list would be visible once the
    // sheet is. Cards already there at opening then do not count as newly arrived in keepKeyboard.
    cardsShown_ = list_->isVisibleTo(this);
}

void PosDraftsSheet::keepKeyboard()
{
    // Runs even while the sheet is hidden, so that Enter and Delete have a card to act on from the
    // start. A current card that is still valid is kept.
    if (list_->model()->rowCount() > 0 && !list_->currentIndex().isValid()) {
        list_->setCurrentIndex(list_->model()->index(0, 0));
    }
    if (!isVisible()) {
        return;
    }
    // Cards that come into view take the keyboard (the close button had it
    // while they loaded); a page that goes leaves it to the cards or, without
    // them, to the close button.
    const bool cardsShown = list_->isVisible();
    const QWidget* focused = QApplication::focusWidget();
    // A focused widget on a page that has just been hidden does not count, so the keyboard is
    // moved off it.
    const bool focusedHere = focused != nullptr && isAncestorOf(focused) && focused->isVisible();
    // Only the change from no cards to cards takes the focus. If the cards were already showing
    // and the user has moved to the close button, a later refresh leaves the focus there.
    if (cardsShown && !cardsShown_) {
        list_->setFocus(Qt::OtherFocusReason);
    } else if (!focusedHere) {
        (cardsShown ? static_cast<QWidget*>(list_) : header_->closeButton())->setFocus(Qt::OtherFocusReason);
    }
    cardsShown_ = cardsShown;
}

void PosDraftsSheet::remove(const QModelIndex& index)
{
    const PosDraft* draft = draftAt(index);
    if (draft == nullptr) {
        return;
    }
    const AppTranslations texts = translationsFromContext(container_);
    ConfirmationTexts question { .title = texts.t("pos.drafts.delete_title", "Delete draft?"),
        .message = filled(texts.t("pos.drafts.delete_message",
                              "\"{label}\" will be deleted on every device of the restaurant."),
            "label", draft->contextLabel()),
        .cancelLabel = texts.t("common.cancel", "Cancel"),
        .confirmLabel = texts.t("common.delete", "Delete") };
    // The label is already in the message and the id is copied here, so the draft pointer is not
    // needed once the task waits for the user's answer.
    auto deleting = deleteOnceConfirmed(container_, this, std::move(question), draft->id);
    detached(std::move(deleting), "Deleting a POS draft");
}

QCoro::Task<std::optional<PosDraft>> PosDraftsSheet::pick(
    ProviderContainer& container, QPointer<QWidget> context)
{
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    // Each opening asks the service for the restaurant's drafts (and sends the
    // ones that wait): a draft sent or deleted on another device goes from the list.
    detached(container.read(posDraftRepositoryProvider)->refreshRemoteDrafts(), "Pulling the POS drafts");
    // The refresh above is not awaited, so the sheet opens without waiting for the service. A
    // draft chosen while the pull still runs is held back by chooseWhileStillHere until the pull
    // ends.
    auto showing = dialogs->sheet<PosDraft>(context,
        [&container](SheetAnswer<PosDraft> answer) -> QWidget* {
            return new PosDraftsSheet(container, std::move(answer));
        },
        { .heightFraction = 0.72, .fixedHeight = true });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_pos_drafts_sheet.cpp"

#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "features/pos/data/pos_draft.h"
#include "shared/theme/app_icons.h"

#include <QCoroTask>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;

namespace dovrenta {

class SheetHeader;
struct ThemeColors;

// Asks for the label to save the cart under: one field, filled with the
// proposed label and holding the keyboard at once. Save (or Enter) closes it
// with the trimmed text, and does nothing while that is blank; Cancel or
// Escape close it with none.
class DraftLabelDialog final {
public:
    static QCoro::Task<std::optional<QString>> ask(
        QPointer<QWidget> context, AppTranslations texts, QString initialLabel);

    static constexpr char dialogName[] = "draftLabelDialog";
    static constexpr char fieldName[] = "draftLabelField";
    static constexpr char cancelName[] = "draftLabelCancel";
    static constexpr char saveName[] = "draftLabelSave";
};

// How far a draft has reached the service, as a compact chip: "Sync pending",
// "Saved offline" or "Synced" with its icon, in its colour with a border of
// the same colour. Its tooltip is the last send's error, else the label.
class DraftSyncChip final {
public:
    DraftSyncChip(const AppTranslations& texts, const PosDraft& draft);

    const QString& label() const { return label_; }
    const QString& toolTip() const { return toolTip_; }
    AppIcon icon() const;
    QColor color(const ThemeColors& colors) const;

    // The chip's size in `font`, and the chip painted into `rect`.
    QSize size(const QFont& font) const;
    void paint(QPainter& painter, const QRect& rect, const ThemeColors& colors, const QFont& font) const;

private:
    enum class Kind { pending, failed, synced };

    Kind kind_;
    QString label_;
    QString toolTip_;
};

// Paints each draft of the drafts list as a card: a round badge with the
// number of lines, the draft's context in heavy type, its order type and
// total with the sync chip, who created and edited it, and a bin at the
// right; the list deletes the draft on a click on the bin.
class PosDraftTile final : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The lines of a draft's card.
    struct Lines {
        QString title; // the context label
        QString summary; // order type and total
        QStringList people; // created by, edited by, editors: each only when it says something
    };
    static Lines linesOf(const AppTranslations& texts, const PosDraft& draft);

    // The role under which the list's model hands the tile its `const PosDraft*`.
    static constexpr int draftRole = Qt::UserRole + 1;

    PosDraftTile(const AppTranslations& texts, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The bin of the card drawn in `itemRect`.
    static QRect removeRect(const QRect& itemRect);

private:
    struct Parts;
    Parts partsOf(const QStyleOptionViewItem& option, const PosDraft& draft) const;

    AppTranslations texts_;
};

// The restaurant's drafts, most recently changed first, one card each
// (PosDraftTile), following the local table while open. Each opening pulls
// the service's drafts. A click or Enter on a card chooses its draft, handed
// over once that pull has ended and only when the draft is still here; its
// bin, or Delete on the current card, deletes the draft once the user has
// confirmed it.
class PosDraftsSheet : public QWidget {
    Q_OBJECT

public:
    PosDraftsSheet(
        ProviderContainer& container, std::function<void(PosDraft)> answer, QWidget* parent = nullptr);

    // The draft chosen; none when the sheet was closed.
    static QCoro::Task<std::optional<PosDraft>> pick(ProviderContainer& container, QPointer<QWidget> context);

    QListView* list() const { return list_; }

private:
    void keepKeyboard();
    void remove(const QModelIndex& index);

    ProviderContainer& container_;
    SheetHeader* header_;
    QListView* list_;
    bool cardsShown_ = false;
};

} // namespace dovrenta

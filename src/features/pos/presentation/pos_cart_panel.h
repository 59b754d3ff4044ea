#pragma once

#include "core/localization/app_translations.h"
#include "features/pos/application/pos_screen_view.h"
#include "features/pos/presentation/pos_cart_lines.h"

#include <QFrame>
#include <QHash>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace dovrenta {

class PosCartEntryForm;
class PosController;
struct PosState;

// The POS card where items are entered and the cart is shown, grouped by
// name. It draws the controller's state and calls its cart operations; the
// line widgets live as long as their lines, so what is typed into a line's
// fields, its caret and the keyboard stay across redraws.
class PosCartPanel : public QFrame {
    Q_OBJECT

public:
    PosCartPanel(PosController& controller, QWidget* parent = nullptr);

    void render(const PosState& state, const PosScreenView& view);
    void retranslate(const AppTranslations& texts);

    PosCartEntryForm* entryForm() const { return entry_; }
    // The widget of the cart line `localId`, if it is shown.
    PosCartLineWidget* lineWidget(const QString& localId) const { return lines_.value(localId); }

private:
    void renderCart(const PosState& state, const PosScreenView& view);
    void placeGroups(const QList<PosCartGroupCard*>& order);

    PosController& controller_;
    AppTranslations texts_;
    std::optional<PosScreenView> view_;
    PosCartLineActions actions_;
    QLabel* lockedNotice_;
    QLabel* title_;
    QLabel* subtitle_;
    PosCartEntryForm* entry_;
    QLabel* empty_;
    QVBoxLayout* groupsColumn_;
    QHash<QString, PosCartGroupCard*> groups_; // by the group's name in lower case
    QHash<QString, PosCartLineWidget*> lines_; // by the line's local id
    QList<PosCartGroupCard*> shownGroups_;
};

} // namespace dovrenta

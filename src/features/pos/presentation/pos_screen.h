#pragma once

#include "core/state/async_value.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_screen_view.h"
#include "features/pos/presentation/widget_pos_interactions.h"
#include "shared/widgets/app_screen.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace dovrenta {

class PaymentSheets;
class PosBillActionsCard;
class PosCartPanel;
class PosErrorCard;
class PosOrderDetailsCard;
class PosOrderPanel;
class PosReportStats;

// The point of sale ("pos"): the order panel, the cart, the bill actions and
// the order details with today's figures, in a row with a 390 px side column
// from 980 px of content width, else in one column. It draws the controller's
// state over the providers' data and calls the controller's operations.
class PosScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int wideWidth = 980;
    static constexpr int sideColumnWidth = 390;

    // The payment sheets over the window of a context.
    using PaymentSheetsFactory = std::function<std::shared_ptr<PaymentSheets>(QPointer<QWidget> context)>;

    enum class Content { loading, failed, loaded };

    PosScreen(ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments,
        QWidget* parent = nullptr);
    ~PosScreen() override;

    PosController& controller() { return controller_; }
    Content content() const { return content_; }
    bool isWide() const { return wide_; }
    PosErrorCard* errorCard() const { return error_; }
    PosReportStats* reportStats() const { return stats_; }
    PosOrderPanel* orderPanel() const { return order_; }
    PosCartPanel* cartPanel() const { return cart_; }
    PosBillActionsCard* billActionsCard() const { return billCard_; }
    PosOrderDetailsCard* detailsCard() const { return details_; }
    QToolButton* draftsAction() const { return actions_.drafts; }
    QToolButton* saveDraftAction() const { return actions_.saveDraft; }
    QToolButton* refreshAction() const { return actions_.refresh; }
    // The table locks handed to the lock controller so far, one per bootstrap value.
    int lockHandOvers() const { return lockHandOvers_; }

protected:
    // The order's mode: the order is set up (mode, table, customer) before its items.
    QWidget* currentField() const override;
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FrameActions {
        QToolButton* drafts;
        QToolButton* saveDraft;
        QToolButton* refresh;
    };

    PosScreen(ShellServices& shell, const RouteEntry& entry, const PaymentSheetsFactory& payments,
        FrameActions actions, QWidget* parent);
    static FrameActions makeActions();

    void showBootstrap(const AsyncValue<PosBootstrap>& bootstrap);
    void handOverLocks(const PosBootstrap& bootstrap);
    void showOnly(QWidget* state);
    void arrange();
    void queueRedraw();
    void redraw();
    // After an action of the bill card: the keyboard stays where it was, goes
    // back to the control that held it when the action turned it off only for
    // a while, or goes on to the next control (nextControl(), else the first field).
    void handOnKeyboard();
    void followCustomerLocations();
    PosScreenSources sources() const;
    void reload();
    void pullCatalogue();

    FrameActions actions_;
    WidgetPosInteractions interactions_;
    PosController controller_;
    Content content_ = Content::loading;
    std::optional<PosBootstrap> bootstrap_;
    int lockHandOvers_ = 0;
    bool wide_ = false;
    bool redrawQueued_ = false;
    bool cataloguePulled_ = false;
    // Set when an action of the bill card ended: the keyboard is handed on after the next drawing.
    std::optional<QPointer<QWidget>> keyboardBeforeAction_;
    std::optional<QString> followedCustomerId_;
    ConsumerScope* locationsScope_;
    QWidget* states_;
    QWidget* loading_;
    PosErrorCard* error_;
    QWidget* panels_;
    QWidget* side_;
    PosOrderPanel* order_;
    PosCartPanel* cart_;
    PosBillActionsCard* billCard_;
    PosOrderDetailsCard* details_;
    PosReportStats* stats_;
};

} // namespace dovrenta

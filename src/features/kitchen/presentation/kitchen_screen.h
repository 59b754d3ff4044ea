#pragma once

#include "core/state/async_value.h"
#include "features/kitchen/presentation/kitchen_board.h"
#include "features/kitchen/presentation/kitchen_labels.h"
#include "shared/widgets/app_screen.h"

#include <memory>
#include <optional>

class QButtonGroup;
class QPushButton;
class QToolButton;

namespace dovrenta {

class AsyncView;
class FlowLayout;
class ReceiptPrintService;
class SurfaceCard;

// The kitchen's board of tickets ("kitchen"): the filters by status, kitchen
// and history, then the tickets in their status columns (one list when
// narrow), with the actions the member's permissions allow. One ticket action
// runs at a time; each that succeeds reloads the tickets, as do the refresh,
// the item checks and the live kitchen events. New tickets are printed on
// their own, each at most once on this device, for a member who may print.
class KitchenScreen : public AppScreen {
    Q_OBJECT

public:
    KitchenScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    KitchenBoard* board() const { return board_; }
    const KitchenFilter& filter() const { return filter_; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KitchenScreen(ShellServices& shell, const RouteEntry& entry, QToolButton* refresh, QWidget* parent);

    void showTickets(const AsyncValue<QList<KotTicket>>& tickets);
    void redraw();
    void rebuildStationChips();
    QPushButton* chip(const QString& label, bool checked, const char* objectName);
    void onAction(KotAction action, const KotTicket& ticket);
    // Runs the ticket action `start` makes unless another one runs.
    void runTicketAction(const std::function<QCoro::Task<KotTicket>()>& start);
    void chooseChef(const KotTicket& ticket);
    void print(const KotTicket& ticket);
    void printNewTickets();

    QToolButton* refresh_;
    SurfaceCard* filters_;
    QList<std::pair<QString, QPushButton*>> statusChips_;
    QWidget* stationChips_;
    FlowLayout* stationFlow_;
    QPushButton* history_ = nullptr;
    AsyncView* view_;
    KitchenBoard* board_;
    QLabel* empty_;
    std::shared_ptr<ReceiptPrintService> printing_;
    std::optional<QList<KotTicket>> tickets_;
    QStringList stations_;
    KitchenFilter filter_;
    KitchenPermissions permissions_;
};

} // namespace dovrenta

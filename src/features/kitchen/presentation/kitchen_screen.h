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
class BusyState;
class FlowLayout;
class ReceiptPrintService;
class SurfaceCard;
class SwitchListTile;

// The kitchen's board of tickets ("kitchen"): the filters by status, kitchen
// and history, then the tickets in their status columns (one list when
// narrow), with the actions the member's permissions allow. One ticket action
// runs at a time; each that succeeds reloads the tickets, as do the refresh,
// the item checks and the live kitchen events; the refresh and the live
// kitchen events reload the chefs too. Where this device is set to
// print new tickets, the new tickets of kitchens that print on their own are
// printed without a dialog, for a member who may print, each until it has
// printed once on this device (one that failed is tried again after a later
// print succeeds or the kitchen ticket printer is saved again); that runs
// beside the ticket actions and never blocks them.
class KitchenScreen : public AppScreen {
    Q_OBJECT

public:
    KitchenScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    KitchenBoard* board() const { return board_; }
    // "Print new KOTs on this device", shown to a member who may print.
    SwitchListTile* autoPrintSwitch() const { return autoPrint_; }
    // Whether new tickets are being printed on their own.
    bool isPrintingNewTickets() const;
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
    void showAutoPrint(const AsyncValue<bool>& enabled);
    bool hasNewTicketsToPrint() const;
    void printNewTickets();
    void startPrintingNewTickets();

    QToolButton* refresh_;
    SurfaceCard* filters_;
    QList<std::pair<QString, QPushButton*>> statusChips_;
    QWidget* stationChips_;
    FlowLayout* stationFlow_;
    QPushButton* history_ = nullptr;
    SwitchListTile* autoPrint_;
    AsyncView* view_;
    KitchenBoard* board_;
    QLabel* empty_;
    std::shared_ptr<ReceiptPrintService> printing_;
    BusyState* printingNew_;
    bool autoPrintOn_ = false;
    bool printNewAgain_ = false; // the list changed while new tickets were printed
    std::optional<QList<KotTicket>> tickets_;
    QStringList stations_;
    KitchenFilter filter_;
    KitchenPermissions permissions_;
};

} // namespace dovrenta

#pragma once

#include "features/orders/data/order_enums.h"
#include "features/pos/application/pos_interactions.h"
#include "features/pos/data/pos_draft.h"
#include "features/pos/data/store_config.h"

#include <QObject>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <memory>

namespace dovrenta {

class PosRepository;
class PosTableLockController;
class ProviderContainer;
class ReceiptPrintService;
struct AppUser;
struct PosTableLockState;

// The customers' saved locations as the POS needs them.
class PosCustomerLocations {
public:
    virtual ~PosCustomerLocations() = default;

    // Brings the customer's saved locations up to date.
    virtual QCoro::Task<> refreshLocations(QString customerId) = 0;
    // Saves a new location for its customer; none when it was not saved.
    virtual QCoro::Task<std::optional<CustomerLocation>> saveLocation(CustomerLocation location) = 0;
};

// The cart entry form, as typed.
struct PosEntryForm {
    QString itemName;
    QString price;
    QString quantity = QStringLiteral("1");
    QString seats;
    QString divisions;
    std::optional<CatalogItem> catalogItem;
    std::optional<QString> portionId;
    std::optional<QString> portionName;

    bool operator==(const PosEntryForm&) const = default;
};

// An order this screen created on the service, with the mode and table it
// was sent for: sending again with that mode and table updates it.
struct PosCreatedOrder {
    QString id;
    PosOrderType orderType = PosOrderType::eatIn;
    std::optional<QString> tableId;

    bool operator==(const PosCreatedOrder&) const = default;
};

// The order being taken at the POS and the bills on screen.
struct PosState {
    QList<PosCartItem> cart;
    PosEntryForm entry;
    QString notes;
    std::optional<PosOrderType> orderType;
    OrderSource orderSource = OrderSource::phoneCall;
    std::optional<DiningArea> area;
    std::optional<DiningTable> table;
    bool busy = false;
    // A Send KOT (or Update KOT) is under way; the screen is busy meanwhile.
    bool sending = false;
    // The order last sent from this screen or loaded for editing.
    std::optional<PosOrder> currentOrder;
    // The order loaded for editing; while it is set, sending updates it.
    std::optional<PosOrder> editingOrder;
    // The order this screen created on the service and has not finished with:
    // further sends for its mode and table update it instead of creating
    // another, until "New bill"; another mode or table starts a new order.
    std::optional<PosCreatedOrder> createdOrder;
    // The lines as the service last took them: sent from here or loaded for editing.
    QList<PosCartItem> sentCart;
    std::optional<PosBill> currentBill;
    // The bill under review; while it is set the order entry is read-only.
    std::optional<PosBill> readonlyBill;
    QList<PosCartItem> readonlyBillItems;
    QList<PosBill> tableBills;
    std::optional<Customer> customer;
    std::optional<CustomerLocation> savedLocation;
    bool usesOneTimeLocation = false;
    PosDeliveryPoint oneTime;
    std::optional<SharedMapLocation> sharedLocation;
    qint64 nextLineId = 1;
    std::optional<PosDraft> activeDraft;
    QSet<QString> confirmedPreparedLineIds;

    bool isReadOnly() const { return readonlyBill.has_value(); }
};

// The route arguments of the POS screen.
struct PosRouteArguments {
    QString editOrderId;
    QString editBillId;
};

// Everything the POS does with the order being taken and its bills, without
// widgets: the screen renders state() and calls the operations; every sheet
// and dialog goes through PosInteractions. Each operation checks the signed-in
// user's permissions itself and, after every wait, stops quietly when the
// controller is gone. Failed service requests have been reported by the HTTP
// client; an operation then ends with its state as it was.
class PosController : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<ReceiptPrintService> printing;
        std::shared_ptr<PosCustomerLocations> customerLocations;
    };

    PosController(ProviderContainer& container, PosInteractions& interactions, Services services,
        QObject* parent = nullptr);
    // Gives back the table this installation holds.
    ~PosController() override;

    const PosState& state() const { return state_; }

    // Route arguments: a new edit order id loads that order once.
    QCoro::Task<> setRoute(PosRouteArguments arguments);
    void applySharedLocation(std::optional<SharedMapLocation> location);
    // Keeps the selected area and table in step with fresh start-up data.
    void hydrateDefaults(const PosBootstrap& bootstrap);

    // Order setup.
    void setOrderType(PosOrderType type);
    void setOrderSource(OrderSource source);
    void setNotes(const QString& notes);
    QCoro::Task<> openAreaPicker(QList<DiningArea> areas);
    void selectArea(const DiningArea& area);
    QCoro::Task<> openTablePicker(QList<DiningArea> areas, std::optional<QString> initialAreaId);
    QCoro::Task<> selectTable(DiningTable table, DiningArea area);
    QCoro::Task<> openCustomerPicker();
    QCoro::Task<> openAddCustomerSheet();
    void selectCustomer(std::optional<Customer> customer);
    QCoro::Task<> openDeliveryLocationSheet(QList<CustomerLocation> locations);

    // The cart.
    void setEntry(const PosEntryForm& entry);
    QCoro::Task<> openItemPicker();
    void setCatalogueSelection(const PosCatalogueSelection& selection);
    void selectItemPortion(const QString& portionId);
    // Answers whether a portion was chosen.
    QCoro::Task<bool> openPortionPicker();
    void addItem();
    void incrementItem(const QString& localId);
    QCoro::Task<> decrementOrRemoveItem(QString localId);
    void updateItemDivision(const QString& localId, qint64 count);
    void updateItemNotes(const QString& localId, const QString& text);
    QCoro::Task<> toggleItemNotes(QString localId);

    // Send KOT / Update KOT.
    QCoro::Task<> saveOrder();

    // Whether the cart holds lines that neither the service nor a draft has.
    bool hasUnsentCart() const;
    // Asked before the POS is left: an unsent cart is sent, saved as a draft
    // or discarded as the user says; true when the screen may go.
    QCoro::Task<bool> mayLeave();

    // Drafts: the cart put aside under a label, and taken up again here or
    // on another device of the restaurant.
    // Whether there is a cart to save: a mode, a line and no bill under review.
    bool hasDraftableContent() const;
    // Saves the cart as the active draft (a new one when there is none). The
    // label is asked for only when neither a customer nor a table is chosen.
    QCoro::Task<> saveDraft();
    // Shows the drafts and restores the one chosen.
    QCoro::Task<> openDrafts();
    // Puts the draft back on screen, taking its table first for eat-in; a
    // table held elsewhere leaves everything as it was.
    QCoro::Task<> restoreDraft(PosDraft draft);

    // Bills.
    QCoro::Task<> settleBill(PosBill bill);
    QCoro::Task<> discardReadonlyBill();
    void newBillForSameTable();
    QCoro::Task<> printBill(PosBill bill);
    QCoro::Task<> configureReceiptPrintSize();
    QCoro::Task<> showBillUpiQr(PosBill bill);
    QCoro::Task<> sendInvoiceOnWhatsApp(PosBill bill);
    QCoro::Task<> openShift();
    // "free" or "needs_cleaning".
    QCoro::Task<> updateTableStatus(QString status);
    QCoro::Task<> refreshTableBills(std::optional<DiningTable> table);

Q_SIGNALS:
    void stateChanged();

private:
    template <class F> void update(F&& change);
    void setBusy(bool busy);
    // Sets the busy state until the returned guard goes, unless the controller is gone first.
    QScopeGuard<std::function<void()>> busyUntilEnd();
    std::optional<AppUser> user() const;
    bool may(std::initializer_list<const char*> anyOf) const;
    bool mayUsePos() const;
    PosTableLockController& locks() const;
    PosTableLockState lockState() const;
    bool tableHeldElsewhere() const;
    std::shared_ptr<PosRepository> repository() const;
    std::optional<StoreConfig> storeConfig() const;
    void releaseTable(std::optional<QString> tableId);
    void clearReadonlyBill();
    void clearOneTimeLocation();
    void useSavedLocation(const CustomerLocation& location);
    const PosCartItem* line(const QString& localId) const;
    void replaceLine(const QString& localId, const PosCartItem::Changes& changes);
    QCoro::Task<bool> confirmPreparedItemMutation(PosCartItem line, QString action);
    QCoro::Task<> hydrateEditOrder();
    // The area and table of an eat-in order, once this installation holds the table.
    QCoro::Task<std::pair<std::optional<DiningArea>, std::optional<DiningTable>>> takeOrderTable(
        PosOrder order);
    void applyEditedOrder(
        const PosOrder& order, std::optional<DiningArea> area, std::optional<DiningTable> table);
    // The order body of the current setup; none (with its message shown) when a check fails.
    std::optional<PosOrderRequest> orderRequest() const;
    QCoro::Task<bool> holdsTableForSending(QString tableId);
    // The order a send of `request` updates: the edited one, else the one this
    // screen created for the same mode and table.
    std::optional<QString> orderToUpdate(const PosOrderRequest& request) const;
    QCoro::Task<> billCreatedOrder(PosOrder order);
    QCoro::Task<std::optional<PrintPreference>> pickPrintPreference(bool saveAsDefault);
    QCoro::Task<PaymentSettings> paymentSettings();

    ProviderContainer& container_;
    PosInteractions& interactions_;
    Services services_;
    PosRouteArguments route_;
    bool editOrderHydrated_ = false;
    PosState state_;
};

} // namespace dovrenta

#pragma once

#include "core/api/http_client.h"
#include "core/state/providers.h"
#include "features/pos/data/pos_bill_records.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;

// What an order carries besides its lines when the POS creates or updates it;
// a key is sent only when its value is given, exactly as given.
struct PosOrderRequest {
    PosOrderType orderType = PosOrderType::eatIn;
    QList<PosCartItem> items;
    std::optional<QString> diningAreaId;
    std::optional<QString> diningTableId;
    std::optional<qint64> seatCount;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerLocationId;
    std::optional<QString> deliveryAddress;
    std::optional<QString> googleMapsLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QString> orderSource;
    std::optional<QString> notes;
    std::optional<QString> lockSessionId;

    Json toJson() const;
};

// One amount collected for a bill: "cash", "upi" or "card".
struct PosPaymentRequest {
    QString paymentType;
    double amount = 0;
    std::optional<QString> notes;
    // Cash handed back with a cash payment; not part of its amount, sent only when there is some.
    double changeReturned = 0;
    // What the customer left as a tip with the payment; not part of its amount, sent only when there is some.
    double tipAmount = 0;

    Json toJson() const;

    bool operator==(const PosPaymentRequest&) const = default;
};

// The filter of a table's session history; empty texts are not sent.
struct TableSessionQuery {
    QString tableId;
    QString from;
    QString to;
    QString customer;

    QueryParameters toQuery() const;

    bool operator==(const TableSessionQuery&) const = default;
};
size_t qHash(const TableSessionQuery& query, size_t seed = 0);

struct TableSessionKey {
    QString tableId;
    QString sessionId;

    bool operator==(const TableSessionKey&) const = default;
};
size_t qHash(const TableSessionKey& key, size_t seed = 0);

// The point of sale's way to the restaurant service: one request per POS
// endpoint, read into the POS records. It keeps nothing and queues nothing:
// failures are the client's AppApiException, reported by the client (the
// three lock calls silently) and passed on. An answer without data gives a
// placeholder record. Every id reaches the path as one encoded segment.
// A write that would make or remove something again when repeated (an order
// or its update with their kitchen tickets, a bill, a discard, a settlement,
// a payment's removal, the shift) goes with an Idempotency-Key of its own, the
// same for each send of it.
class PosRepository {
public:
    explicit PosRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<PosBootstrap> bootstrap();
    QCoro::Task<PosShift> openShift();
    QCoro::Task<PosDailyReport> dailyReport();
    QCoro::Task<PosOrder> createOrder(PosOrderRequest order);
    QCoro::Task<PosOrder> updateOrder(QString orderId, PosOrderRequest order);
    QCoro::Task<PosOrder> orderDetails(QString orderId);
    QCoro::Task<PosBill> billOrder(PosOrder order);
    QCoro::Task<PosBill> billLinkedOrder(QString orderId);
    // Silently: a failure shows no toast.
    QCoro::Task<QList<PosBill>> orderBills(QString orderId, bool silent = false);
    QCoro::Task<PosBill> billDetails(QString billId);
    // An answer without data gives `bill` back.
    QCoro::Task<PosBill> discardBill(PosBill bill);
    // Sent with `idempotencyKey` (a new one when empty), so that the service
    // applies it once however often it is sent with that key.
    QCoro::Task<PosBill> settleBillWithPayments(
        PosBill bill, QList<PosPaymentRequest> payments, QByteArray idempotencyKey = {});
    // The same with the body as it is (settlementBody), as kept for a payment
    // sent again. An answer without the bill fails as unreadable.
    QCoro::Task<PosBill> settleBill(PosBill bill, Json body, QByteArray idempotencyKey);
    QCoro::Task<PosBill> updateBillPayment(PosBillPayment payment, PosPaymentRequest change);
    QCoro::Task<PosBill> deleteBillPayment(PosBillPayment payment);
    QCoro::Task<QList<PosBill>> tableBills(QString tableId);
    QCoro::Task<PosTableDetails> tableDetails(QString tableId);
    QCoro::Task<> updateTableStatus(QString tableId, QString status);
    QCoro::Task<QList<TableSessionSummary>> tableSessions(TableSessionQuery query);
    // Fails (code 900) when the answer carries no session.
    QCoro::Task<TableSessionDetails> tableSessionDetails(QString tableId, QString sessionId);
    QCoro::Task<QList<PosTableLock>> tableLocks();
    QCoro::Task<PosTableLock> lockTable(QString tableId, QString sessionId);
    QCoro::Task<> unlockTable(QString tableId, QString sessionId);

    // The placeholders of answers without data.
    static PosTableDetails placeholderTableDetails(const QString& tableId);
    static PosTableLock placeholderLock(const QString& tableId, const QString& sessionId);

private:
    // `idempotencyKey`, when not empty, goes as the Idempotency-Key header.
    template <class R>
    QCoro::Task<std::optional<R>> send(QString method, QString path, Json body = Json::object(),
        bool silent = false, QByteArray idempotencyKey = {});
    template <class R>
    QCoro::Task<QList<R>> fetchList(QString path, QueryParameters query = {}, bool silent = false);

    std::shared_ptr<ApiClient> api_;
};

// The body of a settle: {"payments": [...]}.
Json settlementBody(const QList<PosPaymentRequest>& payments);

extern const Provider<std::shared_ptr<PosRepository>> posRepositoryProvider;

// What the POS screens load; none is disposed on its own. The realtime
// coordinator invalidates the first five, never the two session providers.
extern const FutureProvider<PosBootstrap> posBootstrapProvider;
extern const FutureProvider<PosDailyReport> posDailyReportProvider;
extern const FutureFamily<QString, PosBill> posBillProvider;
extern const FutureFamily<QString, PosTableDetails> posTableDetailsProvider;
extern const FutureFamily<QString, QList<PosBill>> orderBillsProvider;
extern const FutureFamily<TableSessionQuery, QList<TableSessionSummary>> tableSessionHistoryProvider;
extern const FutureFamily<TableSessionKey, TableSessionDetails> tableSessionDetailsProvider;

} // namespace dovrenta

/*
 * Turns point-of-sale actions into HTTP calls and their JSON answers into records. A method builds
 * a path and body, most go through send or fetchList, and the awaited data comes back as a record,
 * or as a default or placeholder when there is none. Settling a bill and reading one table session
 * call the client directly, because for them missing data has to be a failure. Exceptions pass
 * through the coroutines to the caller. The providers at the end start these calls for the screens
 * and hold the repository until the answer is in.
 */
#include "features/pos/data/pos_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/api_diagnostics_logger.h"
#include "core/utils/format_error.h"
#include "core/utils/listed_records.h"

#include <QHash>

namespace dovrenta {

namespace {

// An unset value leaves the key out, while a set but empty text is still sent as "". The two are
// different messages, so callers must not use an empty text to mean "not given".
void putText(Json& body, const char* key, const std::optional<QString>& value)
{
    if (value) {
        body[key] = value->toStdString();
    }
}

// For numbers, which Json takes as they are; a QString has to be converted first and goes through
// putText. A set value of 0 is sent, since the test is on the optional and not on the number.
template <class T> void putValue(Json& body, const char* key, const std::optional<T>& value)
{
    if (value) {
        body[key] = *value;
    }
}

// For bodies and log entries in which the key is to appear even without a value; putText would
// drop it instead.
Json textOrNull(const std::optional<QString>& value)
{
    return json::optionalText(value);
}

// Encodes the table id but appends `rest` unchanged, so `rest` must begin with a slash and the
// caller must encode an id inside it. Table "T1" with "/lock" gives "/pos/tables/T1/lock".
QString tablePath(const QString& tableId, const QString& rest)
{
    return u"/pos/tables/" + apiPathSegment(tableId) + rest;
}

} // namespace

Json PosOrderRequest::toJson() const
{
    // Starts as an array so that an order without lines sends [] and not null, which is what a
    // default Json would give.
    Json lines = Json::array();
    for (const PosCartItem& item : items) {
        lines.push_back(item.toJson());
    }
    // The type and the lines are in the body whatever the request holds; the keys below join it
    // only when they have a value.
    Json body { { "order_type", posOrderTypeWireValue(orderType).toStdString() },
        { "items", std::move(lines) } };
    putText(body, "dining_area_id", diningAreaId);
    putText(body, "dining_table_id", diningTableId);
    putValue(body, "seat_count", seatCount);
    putText(body, "customer_id", customerId);
    putText(body, "customer_name", customerName);
    putText(body, "customer_phone", customerPhone);
    putText(body, "customer_location_id", customerLocationId);
    putText(body, "delivery_address", deliveryAddress);
    putText(body, "google_maps_link", googleMapsLink);
    putValue(body, "latitude", latitude);
    putValue(body, "longitude", longitude);
    putText(body, "order_source", orderSource);
    putText(body, "notes", notes);
    putText(body, "lock_session_id", lockSessionId);
    return body;
}

// Type, amount and notes are present in each payment. A cash payment of 500 with a tip of 20 and
// no change has payment_type, amount, notes and tip_amount, but no change_returned.
Json PosPaymentRequest::toJson() const
{
    Json body { { "payment_type", paymentType.toStdString() }, { "amount", amount },
        { "notes", textOrNull(notes) } };
    // Zero and negative amounts are both left out, here and for the tip.
    if (changeReturned > 0) {
        body["change_returned"] = changeReturned;
    }
    if (tipAmount > 0) {
        body["tip_amount"] = tipAmount;
    }
    return body;
}

// The table id is not part of the query: tableSessions puts it in the path. With no filter set the
// result is empty.
QueryParameters TableSessionQuery::toQuery() const
{
    QueryParameters query;
    if (!from.isEmpty()) {
        query.append({ QStringLiteral("from"), from });
    }
    if (!to.isEmpty()) {
        query.append({ QStringLiteral("to"), to });
    }
    // Trimmed before the test, so a text of blanks counts as no filter and " Ann " is sent as
    // "Ann". The two dates are sent untrimmed.
    if (const QString name = customer.trimmed(); !name.isEmpty()) {
        query.append({ QStringLiteral("customer"), name });
    }
    return query;
}

// Covers the same four fields that operator== compares, so equal queries hash alike; a field added
// to the struct belongs here too. The customer text is hashed untrimmed: "Ann" and "Ann " are
// different keys although they send the same request.
size_t qHash(const TableSessionQuery& query, size_t seed)
{
    return qHashMulti(seed, query.tableId, query.from, query.to, query.customer);
}

// Must stay in step with operator==, which compares both ids.
size_t qHash(const TableSessionKey& key, size_t seed)
{
    return qHashMulti(seed, key.tableId, key.sessionId);
}

// Separate from the sending, so that a caller can keep the body and hand the identical one to
// settleBill again. The payments stay in their given order, and an empty list gives {"payments":
// []}.
Json settlementBody(const QList<PosPaymentRequest>& payments)
{
    Json list = Json::array();
    for (const PosPaymentRequest& payment : payments) {
        list.push_back(payment.toJson());
    }
    return Json { { "payments", std::move(list) } };
}

// `api` must not be null: the requests use it without a test. The repository shares ownership of
// the client.
PosRepository::PosRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

// Parameters are taken by value because the coroutine may outlive the caller's temporaries; its
// frame then owns them. The result is empty when the answer has no data, which leaves the choice
// of a fallback to the calling method. A failed request throws from the co_await and so never
// reaches that fallback.
template <class R>
QCoro::Task<std::optional<R>> PosRepository::send(
    QString method, QString path, Json body, bool silent, QByteArray idempotencyKey)
{
    const DataParser<R> reader = [](const Json& data) { return R::fromJson(data); };
    // Every POST carries an object, an empty one included.
    const bool isPost = method == u"POST";
    // `isPost` has to be worked out before the request below moves `method` away.
    ApiRequestOptions options { .body = std::move(body),
        .silent = silent,
        .sendEmptyObject = isPost,
        .idempotencyKey = std::move(idempotencyKey) };
    auto sending = api_->request<R>(std::move(method), std::move(path), reader, std::move(options));
    ApiEnvelope<R> answer = co_await std::move(sending);
    co_return std::move(answer.data);
}

template <class R>
QCoro::Task<QList<R>> PosRepository::fetchList(QString path, QueryParameters query, bool silent)
{
    // Data that is not a list is an unexpected answer (code 900).
    const DataParser<QList<R>> reader = [](const Json& data) { return readListAnswer<R>(data, "POS"); };
    auto fetching = api_->get<QList<R>>(std::move(path), reader, std::move(query), silent);
    ApiEnvelope<QList<R>> answer = co_await std::move(fetching);
    // An answer without data and an empty list look the same to the caller; data of another kind
    // has already failed in the reader.
    co_return answer.data.value_or(QList<R>());
}

// A failure leaves by exception before the second log entry, so a "started" without its
// "completed" means that the request failed or is still under way. The same holds for the other
// methods that log both.
QCoro::Task<PosBootstrap> PosRepository::bootstrap()
{
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS bootstrap request started"));
    auto fetching = send<PosBootstrap>(QStringLiteral("GET"), QStringLiteral("/pos/bootstrap"));
    const PosBootstrap bootstrap = (co_await std::move(fetching)).value_or(PosBootstrap());
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS bootstrap request completed"),
        Json { { "area_count", bootstrap.areas.size() },
            { "tax_profile_count", bootstrap.taxProfiles.size() },
            { "has_active_shift", bootstrap.activeShift.has_value() } });
    co_return bootstrap;
}

QCoro::Task<PosShift> PosRepository::openShift()
{
    ApiDiagnosticsLogger::logEvent(
        QStringLiteral("POS open shift request started"), Json { { "opening_cash", 0.0 } });
    // The key is made once per call: sends of this request repeated by the client share it, but a
    // second call to openShift is a new operation. The shift is opened with a cash amount of 0.
    auto sending = send<PosShift>(QStringLiteral("POST"), QStringLiteral("/pos/shifts/open"),
        Json { { "opening_cash", 0.0 } }, false, newIdempotencyKey());
    // The fallback shift has an empty id while its status is the record's default "open", so the
    // id is what tells it from a shift the service returned.
    const PosShift shift = (co_await std::move(sending)).value_or(PosShift());
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS open shift request completed"),
        Json { { "shift_id", shift.id.toStdString() }, { "status", shift.status.toStdString() } });
    co_return shift;
}

QCoro::Task<PosDailyReport> PosRepository::dailyReport()
{
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS daily report request started"));
    auto fetching = send<PosDailyReport>(QStringLiteral("GET"), QStringLiteral("/pos/reports/daily"));
    const PosDailyReport report = (co_await std::move(fetching)).value_or(PosDailyReport());
    // Both branches are Json so that the conditional has one type; an unknown bill count is logged
    // as null, distinct from a count of 0.
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS daily report request completed"),
        Json { { "bill_count", report.billCount ? Json(*report.billCount) : Json() },
            { "gross_sales", report.grossSales }, { "tax_total", report.taxTotal } });
    co_return report;
}

QCoro::Task<PosOrder> PosRepository::createOrder(PosOrderRequest order)
{
    // `item_count` is the number of lines, not of portions: one line with quantity 3 counts as 1.
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS create order request started"),
        Json { { "order_type", posOrderTypeWireValue(order.orderType).toStdString() },
            { "item_count", order.items.size() }, { "dining_area_id", textOrNull(order.diningAreaId) },
            { "dining_table_id", textOrNull(order.diningTableId) } });
    auto sending = send<PosOrder>(
        QStringLiteral("POST"), QStringLiteral("/pos/orders"), order.toJson(), false, newIdempotencyKey());
    const PosOrder created = (co_await std::move(sending)).value_or(PosOrder());
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS create order request completed"),
        Json { { "order_id", created.id.toStdString() },
            { "order_number", created.orderNumber.toStdString() }, { "grand_total", created.grandTotal } });
    co_return created;
}

// Sends the same body as createOrder, with the full list of lines given and not a difference from
// the earlier order.
QCoro::Task<PosOrder> PosRepository::updateOrder(QString orderId, PosOrderRequest order)
{
    auto sending = send<PosOrder>(QStringLiteral("PATCH"), u"/pos/orders/" + apiPathSegment(orderId),
        order.toJson(), false, newIdempotencyKey());
    co_return (co_await std::move(sending)).value_or(PosOrder());
}

// Without data the result is a default order, recognisable by its empty id.
QCoro::Task<PosOrder> PosRepository::orderDetails(QString orderId)
{
    auto fetching = send<PosOrder>(QStringLiteral("GET"), u"/pos/orders/" + apiPathSegment(orderId));
    co_return (co_await std::move(fetching)).value_or(PosOrder());
}

// Of the order, just the id reaches the service; the number serves the log. The request has an
// empty object as its body and takes no payment: the null type and zero amount are log values, and
// collecting money is left to the settle calls.
QCoro::Task<PosBill> PosRepository::billOrder(PosOrder order)
{
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS bill order request started"),
        Json { { "order_id", order.id.toStdString() }, { "order_number", order.orderNumber.toStdString() },
            { "payment_type", nullptr }, { "amount", 0 } });
    auto sending = send<PosBill>(QStringLiteral("POST"),
        u"/pos/orders/" + apiPathSegment(order.id) + u"/bill", Json::object(), false, newIdempotencyKey());
    const PosBill bill = (co_await std::move(sending)).value_or(PosBill());
    ApiDiagnosticsLogger::logEvent(QStringLiteral("POS bill order request completed"),
        Json { { "bill_number", bill.billNumber.toStdString() }, { "grand_total", bill.grandTotal },
            { "paid_total", bill.paidTotal } });
    co_return bill;
}

// Uses the path under /orders, not /pos/orders as billOrder does, and needs nothing but the id.
QCoro::Task<PosBill> PosRepository::billLinkedOrder(QString orderId)
{
    auto sending = send<PosBill>(QStringLiteral("POST"), u"/orders/" + apiPathSegment(orderId) + u"/bill",
        Json::object(), false, newIdempotencyKey());
    co_return (co_await std::move(sending)).value_or(PosBill());
}

QCoro::Task<QList<PosBill>> PosRepository::orderBills(QString orderId, bool silent)
{
    return fetchList<PosBill>(u"/orders/" + apiPathSegment(orderId) + u"/bills", {}, silent);
}

QCoro::Task<PosBill> PosRepository::billDetails(QString billId)
{
    auto fetching = send<PosBill>(QStringLiteral("GET"), u"/pos/bills/" + apiPathSegment(billId));
    co_return (co_await std::move(fetching)).value_or(PosBill());
}

// Falls back to the bill passed in and not to an empty one, so after an answer without data the
// fields still show the bill as it was before the discard. That is why `bill` is not moved from.
QCoro::Task<PosBill> PosRepository::discardBill(PosBill bill)
{
    auto sending = send<PosBill>(QStringLiteral("POST"),
        u"/pos/bills/" + apiPathSegment(bill.id) + u"/discard", Json::object(), false, newIdempotencyKey());
    co_return (co_await std::move(sending)).value_or(bill);
}

// Not a coroutine itself: it prepares the body and key, then returns the task of settleBill.
QCoro::Task<PosBill> PosRepository::settleBillWithPayments(
    PosBill bill, QList<PosPaymentRequest> payments, QByteArray idempotencyKey)
{
    // A key made here is not handed back. A caller that may have to repeat the settlement must
    // therefore pass its own key and keep it, or the repeat counts as a new settlement.
    if (idempotencyKey.isEmpty()) {
        idempotencyKey = newIdempotencyKey();
    }
    return settleBill(std::move(bill), settlementBody(payments), std::move(idempotencyKey));
}

// Bypasses send, which would turn missing data into an empty result. An empty key is not replaced
// here, so a caller using this method directly has to supply one.
QCoro::Task<PosBill> PosRepository::settleBill(PosBill bill, Json body, QByteArray idempotencyKey)
{
    // An answer without the bill does not say that the payments were taken.
    const DataParser<PosBill> reader = [](const Json& data) { return PosBill::fromJson(data); };
    ApiRequestOptions options { .body = std::move(body),
        .requireData = true,
        .sendEmptyObject = true,
        .idempotencyKey = std::move(idempotencyKey) };
    auto sending = api_->request<PosBill>(QStringLiteral("POST"),
        u"/pos/bills/" + apiPathSegment(bill.id) + u"/settle", reader, std::move(options));
    ApiEnvelope<PosBill> answer = co_await std::move(sending);
    // Dereferencing relies on `requireData` above: the request fails when there is no bill, so the
    // optional holds a value here.
    co_return std::move(*answer.data);
}

// Only the id of `payment` is used; the new values come from `change`. The answer is the whole
// bill, not the payment. No key is sent, unlike for deleteBillPayment.
QCoro::Task<PosBill> PosRepository::updateBillPayment(PosBillPayment payment, PosPaymentRequest change)
{
    auto sending = send<PosBill>(
        QStringLiteral("PATCH"), u"/pos/bill-payments/" + apiPathSegment(payment.id), change.toJson());
    co_return (co_await std::move(sending)).value_or(PosBill());
}

QCoro::Task<PosBill> PosRepository::deleteBillPayment(PosBillPayment payment)
{
    auto sending = send<PosBill>(QStringLiteral("DELETE"),
        u"/pos/bill-payments/" + apiPathSegment(payment.id), Json::object(), false, newIdempotencyKey());
    co_return (co_await std::move(sending)).value_or(PosBill());
}

QCoro::Task<QList<PosBill>> PosRepository::tableBills(QString tableId)
{
    return fetchList<PosBill>(tablePath(tableId, QStringLiteral("/bills")));
}

QCoro::Task<PosTableDetails> PosRepository::tableDetails(QString tableId)
{
    auto fetching
        = send<PosTableDetails>(QStringLiteral("GET"), tablePath(tableId, QStringLiteral("/details")));
    // Uses the coroutine's own copy of the id, still valid after the wait.
    co_return (co_await std::move(fetching)).value_or(placeholderTableDetails(tableId));
}

// The answer's data is dropped, so success shows only in the task ending without an exception.
// `status` is sent as given, with no check against the known values.
QCoro::Task<> PosRepository::updateTableStatus(QString tableId, QString status)
{
    const DataParser<Json> ignored = [](const Json&) { return Json(); };
    auto sending = api_->post<Json>(
        tablePath(tableId, QStringLiteral("/status")), ignored, Json { { "status", status.toStdString() } });
    co_await std::move(sending);
}

QCoro::Task<QList<TableSessionSummary>> PosRepository::tableSessions(TableSessionQuery query)
{
    return fetchList<TableSessionSummary>(
        tablePath(query.tableId, QStringLiteral("/sessions")), query.toQuery());
}

QCoro::Task<TableSessionDetails> PosRepository::tableSessionDetails(QString tableId, QString sessionId)
{
    const DataParser<TableSessionDetails> reader
        = [](const Json& data) { return TableSessionDetails::fromJson(data); };
    // The session id is encoded here because tablePath leaves its second argument alone.
    // `requireData` makes the dereference below valid, as in settleBill.
    auto fetching = api_->request<TableSessionDetails>(QStringLiteral("GET"),
        tablePath(tableId, QStringLiteral("/sessions/") + apiPathSegment(sessionId)), reader,
        { .requireData = true });
    ApiEnvelope<TableSessionDetails> answer = co_await std::move(fetching);
    co_return std::move(*answer.data);
}

// The `true` makes the request silent: a failure is not reported to the user but still reaches the
// caller as an exception.
QCoro::Task<QList<PosTableLock>> PosRepository::tableLocks()
{
    return fetchList<PosTableLock>(QStringLiteral("/pos/table-locks"), {}, true);
}

QCoro::Task<PosTableLock> PosRepository::lockTable(QString tableId, QString sessionId)
{
    // Keyed, so that a send met by a connection the service closed meanwhile goes again at once.
    auto sending = send<PosTableLock>(QStringLiteral("POST"), tablePath(tableId, QStringLiteral("/lock")),
        Json { { "session_id", sessionId.toStdString() } }, true, newIdempotencyKey());
    // Without data the lock counts as granted: the placeholder carries the requested table and
    // this session's id. A refusal that arrives as a failure throws instead.
    co_return (co_await std::move(sending)).value_or(placeholderLock(tableId, sessionId));
}

QCoro::Task<> PosRepository::unlockTable(QString tableId, QString sessionId)
{
    const DataParser<Json> ignored = [](const Json&) { return Json(); };
    auto sending = api_->post<Json>(tablePath(tableId, QStringLiteral("/unlock")), ignored,
        Json { { "session_id", sessionId.toStdString() } }, true);
    co_await std::move(sending);
}

PosTableDetails PosRepository::placeholderTableDetails(const QString& tableId)
{
    // Replaces the record's defaults "Table", 4 and "free", which would pass for a real free table
    // with four seats.
    DiningTable table {
        .id = tableId, .name = QString(), .seatCount = 0, .status = QStringLiteral("unknown")
    };
    return { .table = std::move(table) };
}

PosTableLock PosRepository::placeholderLock(const QString& tableId, const QString& sessionId)
{
    // The lock's own id stays empty, and so does the owner's name.
    return { .diningTableId = tableId, .lockedByName = QString(), .sessionId = sessionId };
}

namespace {

// Awaits `task`, which calls `repository`, keeping the repository alive until it ends.
template <class T>
QCoro::Task<T> keeping([[maybe_unused]] std::shared_ptr<PosRepository> repository, QCoro::Task<T> task)
{
    // The wait keeps `repository` in this coroutine's frame. Returning `task` directly would drop
    // the pointer when the provider's function returns, while the method's coroutine still refers
    // to the repository through a bare `this`.
    co_return co_await std::move(task);
}

std::shared_ptr<PosRepository> repositoryOf(Ref& ref)
{
    return ref.watch(posRepositoryProvider);
}

} // namespace

// The client is looked up when the function runs, not when this constant is initialised, so the
// order in which source files initialise their globals does not matter.
const Provider<std::shared_ptr<PosRepository>> posRepositoryProvider { "posRepositoryProvider",
    [](Ref& ref) { return std::make_shared<PosRepository>(ref.watch(apiClientProvider)); } };

const FutureProvider<PosBootstrap> posBootstrapProvider { "posBootstrapProvider", [](Ref& ref) {
                                                             const auto repository = repositoryOf(ref);
                                                             // `repository` is copied, not moved: the order in
                                                             // which the two arguments are evaluated is not
                                                             // fixed, and a move could empty the pointer before
                                                             // the call through it.
                                                             return keeping(
                                                                 repository, repository->bootstrap());
                                                         } };

const FutureProvider<PosDailyReport> posDailyReportProvider { "posDailyReportProvider", [](Ref& ref) {
                                                                 const auto repository = repositoryOf(ref);
                                                                 return keeping(
                                                                     repository, repository->dailyReport());
                                                             } };

const FutureFamily<QString, PosBill> posBillProvider { "posBillProvider",
    [](Ref& ref, const QString& billId) {
        const auto repository = repositoryOf(ref);
        // `billId` is a reference, but the method takes its id by value, so the running task does
        // not depend on the key staying alive.
        return keeping(repository, repository->billDetails(billId));
    } };

const FutureFamily<QString, PosTableDetails> posTableDetailsProvider { "posTableDetailsProvider",
    [](Ref& ref, const QString& tableId) {
        const auto repository = repositoryOf(ref);
        return keeping(repository, repository->tableDetails(tableId));
    } };

const FutureFamily<QString, QList<PosBill>> orderBillsProvider { "orderBillsProvider",
    [](Ref& ref, const QString& orderId) {
        const auto repository = repositoryOf(ref);
        // Leaves `silent` at false, so failures loaded through this provider are reported.
        return keeping(repository, repository->orderBills(orderId));
    } };

// The whole filter is the key, so changing a date or the customer text selects a different entry;
// the qHash and operator== of the query decide what counts as the same one.
const FutureFamily<TableSessionQuery, QList<TableSessionSummary>> tableSessionHistoryProvider {
    "tableSessionHistoryProvider",
    [](Ref& ref, const TableSessionQuery& query) {
        const auto repository = repositoryOf(ref);
        return keeping(repository, repository->tableSessions(query));
    }
};

// Keyed by both ids because the path needs the table as well as the session.
const FutureFamily<TableSessionKey, TableSessionDetails> tableSessionDetailsProvider {
    "tableSessionDetailsProvider",
    [](Ref& ref, const TableSessionKey& key) {
        const auto repository = repositoryOf(ref);
        return keeping(repository, repository->tableSessionDetails(key.tableId, key.sessionId));
    }
};

} // namespace dovrenta

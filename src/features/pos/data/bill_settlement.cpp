#include "features/pos/data/bill_settlement.h"

#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/error.h"
#include "core/utils/money_format.h"

#include <QDebug>

#include <exception>

namespace dovrenta {

namespace {

// The local_settings key of the unanswered payment on a bill.
QString attemptSetting(const QString& billId)
{
    return u"pos.payment_attempt." + billId;
}

// A kept attempt: {"key", "body"}; one kept by an earlier version holds the
// payments it sent as "payments", which were the whole body.
std::optional<UnansweredPayment> readAttempt(const QString& billId, const QString& text)
{
    const Json attempt = Json::parse(text.toStdString(), nullptr, false);
    if (!attempt.is_object()) {
        return std::nullopt;
    }
    UnansweredPayment payment { billId, json::readText(attempt, "key").toUtf8(), Json() };
    if (const Json* body = json::find(attempt, "body"); body && body->is_object()) {
        payment.body = *body;
    } else if (const Json* payments = json::find(attempt, "payments"); payments && payments->is_array()) {
        payment.body = Json { { "payments", *payments } };
    }
    if (payment.key.isEmpty() || !payment.body.is_object()) {
        return std::nullopt;
    }
    return payment;
}

// Whether a failure leaves open what became of the request: no answer at all,
// or an answer that says the service did not finish with it.
bool answerLost(const AppApiException& error)
{
    const std::optional<int>& status = error.httpStatus();
    if (!status) {
        return error.code() == app_error_code::noUsableAnswer;
    }
    return *status >= 500 || *status == 408 || *status == 429;
}

} // namespace

qint64 UnansweredPayment::paise() const
{
    qint64 sum = 0;
    for (const Json& payment : json::readList(body, "payments")) {
        sum = addPaise(sum, toPaise(json::readDouble(payment, "amount")));
    }
    return sum;
}

BillSettlement::BillSettlement(
    std::shared_ptr<PosRepository> repository, std::shared_ptr<LocalDatabase> database)
    : repository_(std::move(repository))
    , database_(std::move(database))
{ }

QCoro::Task<QList<UnansweredPayment>> BillSettlement::unansweredOn(QStringList billIds) const
{
    const auto self = shared_from_this();
    QStringList settings;
    for (const QString& billId : billIds) {
        settings.append(attemptSetting(billId));
    }
    QList<UnansweredPayment> found;
    try {
        auto reading = database_->localSettings().select().where(LocalSettings::key.isIn(settings)).get();
        const std::vector<LocalSetting> rows = co_await std::move(reading);
        for (const QString& billId : billIds) {
            for (const LocalSetting& row : rows) {
                if (row.key != attemptSetting(billId)) {
                    continue;
                }
                if (std::optional<UnansweredPayment> payment = readAttempt(billId, row.value)) {
                    found.append(std::move(*payment));
                }
            }
        }
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The unanswered payments could not be read:" << error.what();
    }
    co_return found;
}

QCoro::Task<> BillSettlement::keep(UnansweredPayment payment) const
{
    const auto self = shared_from_this();
    // A local store that fails keeps the payment going with a key of this try only.
    try {
        const Json kept { { "key", payment.key.toStdString() }, { "body", std::move(payment.body) } };
        auto storing = database_->localSettings().upsert(LocalSettingsCompanion::insert(
            attemptSetting(payment.billId), QString::fromStdString(json::dump(kept))));
        co_await std::move(storing);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The payment's key could not be kept:" << error.what();
    }
}

QCoro::Task<> BillSettlement::forget(QString billId) const
{
    const auto self = shared_from_this();
    try {
        auto deleting
            = database_->localSettings().deleteWhere(LocalSettings::key.equals(attemptSetting(billId)));
        co_await std::move(deleting);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The payment's key could not be dropped:" << error.what();
    }
}

QCoro::Task<std::optional<PosBill>> BillSettlement::send(PosBill bill, UnansweredPayment payment) const
{
    const auto self = shared_from_this();
    std::exception_ptr refusal;
    try {
        auto settling = repository_->settleBill(std::move(bill), payment.body, payment.key);
        PosBill settled = co_await std::move(settling);
        auto forgetting = forget(payment.billId);
        co_await std::move(forgetting);
        co_return settled;
    } catch (const AppApiException& error) {
        if (answerLost(error)) {
            co_return std::nullopt;
        }
        refusal = std::current_exception();
    }
    auto forgetting = forget(payment.billId);
    co_await std::move(forgetting);
    std::rethrow_exception(refusal);
}

QCoro::Task<std::optional<PosBill>> BillSettlement::settle(
    PosBill bill, QList<PosPaymentRequest> payments) const
{
    const auto self = shared_from_this();
    auto checking = unansweredOn({ bill.id });
    const QList<UnansweredPayment> waiting = co_await std::move(checking);
    if (!waiting.isEmpty()) {
        co_return std::nullopt;
    }
    UnansweredPayment payment { bill.id, newIdempotencyKey(), settlementBody(payments) };
    auto keeping = keep(payment);
    co_await std::move(keeping);
    auto sending = send(std::move(bill), std::move(payment));
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<PosBill>> BillSettlement::sendAgain(QString billId) const
{
    const auto self = shared_from_this();
    auto reading = unansweredOn({ billId });
    const QList<UnansweredPayment> waiting = co_await std::move(reading);
    if (waiting.isEmpty()) {
        co_return std::nullopt;
    }
    PosBill bill;
    bill.id = billId;
    auto sending = send(std::move(bill), waiting.first());
    co_return co_await std::move(sending);
}

const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider { "billSettlementProvider",
    [](Ref& ref) {
        return std::make_shared<BillSettlement>(
            ref.watch(posRepositoryProvider), ref.watch(localDatabaseProvider));
    } };

} // namespace dovrenta

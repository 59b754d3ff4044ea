#include "features/pos/data/bill_settlement.h"

#include "core/api/api_client.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/error.h"
#include "core/offline/offline_queue_providers.h"
#include "core/utils/clock.h"
#include "core/utils/iso_date_time.h"
#include "core/utils/money_format.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace dovrenta {

namespace {

// The local_settings key of the unanswered payment on a bill.
QString attemptSetting(const QString& billId)
{
    return u"pos.payment_attempt." + billId;
}

// A kept attempt: {"key", "body", "sender": {"id", "name"}, "sent_at"}; one
// kept by an earlier version holds neither sender nor time, and perhaps the
// payments it sent as "payments", which were the whole body. What cannot be
// read of it stays unknown: the payment still waits, to be settled by reading
// its bill.
UnansweredPayment readAttempt(const QString& billId, const QString& text)
{
    UnansweredPayment payment { .billId = billId };
    const Json attempt = Json::parse(text.toStdString(), nullptr, false);
    if (!attempt.is_object()) {
        return payment;
    }
    payment.key = json::readText(attempt, "key").toUtf8();
    if (const Json* body = json::find(attempt, "body"); body && body->is_object()) {
        payment.body = *body;
    } else if (const Json* payments = json::find(attempt, "payments"); payments && payments->is_array()) {
        payment.body = Json { { "payments", *payments } };
    }
    const Json& sender = json::readObject(attempt, "sender");
    if (const QString id = json::readText(sender, "id"); !id.isEmpty()) {
        payment.sender = QueueOwner { id, json::readText(sender, "name") };
    }
    payment.sentAt = json::readDateTime(attempt, "sent_at").value_or(QDateTime());
    return payment;
}

QString attemptText(const UnansweredPayment& payment)
{
    Json sender = nullptr;
    if (payment.sender) {
        sender = Json { { "id", payment.sender->id.toStdString() },
            { "name", payment.sender->name.toStdString() } };
    }
    const Json kept { { "key", payment.key.toStdString() }, { "body", payment.body },
        { "sender", std::move(sender) }, { "sent_at", toIsoString(payment.sentAt).toStdString() } };
    return QString::fromStdString(json::dump(kept));
}

// Whether a failure leaves open what became of the request: no answer at all,
// an answer that says the service did not finish with it, or a success status
// whose body cannot be read.
bool answerLost(const AppApiException& error)
{
    const std::optional<int>& status = error.httpStatus();
    if (!status) {
        return error.code() == app_error_code::noUsableAnswer;
    }
    const bool success = *status >= 200 && *status < 300;
    return *status >= 500 || *status == 408 || *status == 429 || (success && error.answerUnreadable());
}

} // namespace

std::optional<qint64> UnansweredPayment::paise() const
{
    const Json* payments = json::find(body, "payments");
    if (payments == nullptr || !payments->is_array()) {
        return std::nullopt;
    }
    qint64 sum = 0;
    for (const Json& payment : *payments) {
        sum = addPaise(sum, toPaise(json::readDouble(payment, "amount")));
    }
    return sum;
}

BillSettlement::BillSettlement(std::shared_ptr<PosRepository> repository,
    std::shared_ptr<LocalDatabase> database, std::optional<QueueOwner> member)
    : repository_(std::move(repository))
    , database_(std::move(database))
    , member_(std::move(member))
{ }

WaitingPaymentCheck BillSettlement::checkOf(const UnansweredPayment& payment) const
{
    const QDateTime now = Clock::current().now();
    const bool keyKept
        = payment.sentAt.isValid() && payment.sentAt.secsTo(now) < std::chrono::seconds(keyLifetime).count();
    if (payment.key.isEmpty() || !payment.paise() || !payment.sender || !keyKept) {
        return WaitingPaymentCheck::readBill;
    }
    return member_ && payment.sender->id == member_->id ? WaitingPaymentCheck::sendAgain
                                                        : WaitingPaymentCheck::sendAgainBySender;
}

QCoro::Task<std::optional<QList<UnansweredPayment>>> BillSettlement::unansweredOn(QStringList billIds) const
{
    const auto self = shared_from_this();
    QStringList settings;
    for (const QString& billId : billIds) {
        settings.append(attemptSetting(billId));
    }
    std::vector<LocalSetting> rows;
    try {
        auto reading = database_->localSettings().select().where(LocalSettings::key.isIn(settings)).get();
        rows = co_await std::move(reading);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The unanswered payments could not be read:" << error.what();
        co_return std::nullopt;
    }
    QList<UnansweredPayment> found;
    for (const QString& billId : billIds) {
        for (const LocalSetting& row : rows) {
            if (row.key == attemptSetting(billId)) {
                UnansweredPayment payment = readAttempt(billId, row.value);
                payment.check = checkOf(payment);
                found.append(std::move(payment));
            }
        }
    }
    co_return found;
}

QCoro::Task<bool> BillSettlement::keep(UnansweredPayment payment) const
{
    const auto self = shared_from_this();
    try {
        auto storing = database_->localSettings().upsert(
            LocalSettingsCompanion::insert(attemptSetting(payment.billId), attemptText(payment)));
        co_await std::move(storing);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The payment's key could not be kept, so it is not sent:" << error.what();
        co_return false;
    }
    co_return true;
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

QCoro::Task<SettlementOutcome> BillSettlement::send(PosBill bill, UnansweredPayment payment) const
{
    const auto self = shared_from_this();
    std::exception_ptr refusal;
    try {
        auto settling = repository_->settleBill(std::move(bill), payment.body, payment.key);
        PosBill settled = co_await std::move(settling);
        auto forgetting = forget(payment.billId);
        co_await std::move(forgetting);
        co_return SettlementOutcome { SettlementOutcome::Kind::answered, std::move(settled) };
    } catch (const AppApiException& error) {
        if (answerLost(error)) {
            co_return SettlementOutcome { SettlementOutcome::Kind::unanswered };
        }
        refusal = std::current_exception();
    }
    auto forgetting = forget(payment.billId);
    co_await std::move(forgetting);
    std::rethrow_exception(refusal);
}

QCoro::Task<SettlementOutcome> BillSettlement::readBill(QString billId) const
{
    const auto self = shared_from_this();
    PosBill read;
    try {
        auto reading = repository_->billDetails(billId);
        read = co_await std::move(reading);
    } catch (const AppApiException& error) {
        if (answerLost(error)) {
            co_return SettlementOutcome { SettlementOutcome::Kind::unanswered };
        }
        throw;
    }
    // Nothing sends the payment again from here on: what the bill shows is what was taken.
    auto forgetting = forget(billId);
    co_await std::move(forgetting);
    co_return SettlementOutcome { SettlementOutcome::Kind::readBill, std::move(read) };
}

QCoro::Task<SettlementOutcome> BillSettlement::settle(PosBill bill, QList<PosPaymentRequest> payments) const
{
    const auto self = shared_from_this();
    auto checking = unansweredOn({ bill.id });
    const std::optional<QList<UnansweredPayment>> waiting = co_await std::move(checking);
    if (!waiting) {
        co_return SettlementOutcome { SettlementOutcome::Kind::notSent };
    }
    if (!waiting->isEmpty()) {
        co_return SettlementOutcome { SettlementOutcome::Kind::heldBack };
    }
    UnansweredPayment payment { .billId = bill.id,
        .key = newIdempotencyKey(),
        .body = settlementBody(payments),
        .sender = member_,
        .sentAt = Clock::current().now() };
    auto keeping = keep(payment);
    const bool kept = co_await std::move(keeping);
    if (!kept) {
        co_return SettlementOutcome { SettlementOutcome::Kind::notSent };
    }
    auto sending = send(std::move(bill), std::move(payment));
    co_return co_await std::move(sending);
}

QCoro::Task<SettlementOutcome> BillSettlement::settleWaiting(QString billId) const
{
    const auto self = shared_from_this();
    auto reading = unansweredOn({ billId });
    const std::optional<QList<UnansweredPayment>> waiting = co_await std::move(reading);
    if (!waiting) {
        co_return SettlementOutcome { SettlementOutcome::Kind::notSent };
    }
    if (waiting->isEmpty()) {
        co_return SettlementOutcome { SettlementOutcome::Kind::nothingWaited };
    }
    const UnansweredPayment& payment = waiting->first();
    if (payment.check != WaitingPaymentCheck::sendAgain) {
        auto settling = readBill(billId);
        co_return co_await std::move(settling);
    }
    PosBill bill;
    bill.id = billId;
    auto sending = send(std::move(bill), payment);
    co_return co_await std::move(sending);
}

const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider { "billSettlementProvider",
    [](Ref& ref) {
        return std::make_shared<BillSettlement>(
            ref.watch(posRepositoryProvider), ref.watch(localDatabaseProvider), watchQueueOwner(ref));
    } };

const FutureFamily<QString, QList<UnansweredPayment>> unansweredPaymentsProvider {
    "unansweredPaymentsProvider",
    [](Ref& ref, QString billId) -> QCoro::Task<QList<UnansweredPayment>> {
        const std::shared_ptr<BillSettlement> settlement = ref.watch(billSettlementProvider);
        auto reading = settlement->unansweredOn({ billId });
        std::optional<QList<UnansweredPayment>> waiting = co_await std::move(reading);
        if (!waiting) {
            throw std::runtime_error("The payments that wait on the bill could not be read.");
        }
        co_return std::move(*waiting);
    }
};

} // namespace dovrenta

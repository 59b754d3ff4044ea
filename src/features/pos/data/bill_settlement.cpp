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

// The local_settings key of the payment attempt on a bill.
QString attemptSetting(const QString& billId)
{
    return u"pos.payment_attempt." + billId;
}

Json paymentsJson(const QList<PosPaymentRequest>& payments)
{
    Json list = Json::array();
    for (const PosPaymentRequest& payment : payments) {
        list.push_back(payment.toJson());
    }
    return list;
}

} // namespace

BillSettlement::BillSettlement(
    std::shared_ptr<PosRepository> repository, std::shared_ptr<LocalDatabase> database)
    : repository_(std::move(repository))
    , database_(std::move(database))
{ }

QCoro::Task<QByteArray> BillSettlement::keyFor(QString billId, Json payments) const
{
    const auto self = shared_from_this();
    const QByteArray key = newIdempotencyKey();
    // A local store that fails keeps the payment going with a key of this try only.
    try {
        auto reading = database_->localSettings()
                           .select()
                           .where(LocalSettings::key.equals(attemptSetting(billId)))
                           .getSingle();
        const std::optional<LocalSetting> stored = co_await std::move(reading);
        const Json attempt = stored ? Json::parse(stored->value.toStdString(), nullptr, false) : Json();
        if (attempt.is_object() && attempt.value("payments", Json()) == payments) {
            const QByteArray kept = json::readText(attempt, "key").toUtf8();
            if (!kept.isEmpty()) {
                co_return kept;
            }
        }
        const Json kept { { "payments", std::move(payments) }, { "key", key.toStdString() } };
        auto storing = database_->localSettings().upsert(
            LocalSettingsCompanion::insert(attemptSetting(billId), QString::fromStdString(kept.dump())));
        co_await std::move(storing);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The payment's key could not be kept:" << error.what();
    }
    co_return key;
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

QCoro::Task<std::optional<PosBill>> BillSettlement::appliedSince(PosBill before, qint64 paise) const
{
    const auto self = shared_from_this();
    try {
        auto reading = repository_->billDetails(before.id);
        PosBill now = co_await std::move(reading);
        if (now.id == before.id && toPaise(now.paidTotal) == addPaise(toPaise(before.paidTotal), paise)) {
            co_return now;
        }
    } catch (const AppApiException&) { }
    co_return std::nullopt;
}

QCoro::Task<PosBill> BillSettlement::settle(PosBill bill, QList<PosPaymentRequest> payments) const
{
    const auto self = shared_from_this();
    const PosBill before = bill;
    qint64 paise = 0;
    for (const PosPaymentRequest& payment : payments) {
        paise = addPaise(paise, toPaise(payment.amount));
    }
    auto keying = keyFor(before.id, paymentsJson(payments));
    const QByteArray key = co_await std::move(keying);
    std::exception_ptr failure;
    bool answerLost = false;
    try {
        auto settling = repository_->settleBillWithPayments(std::move(bill), std::move(payments), key);
        PosBill settled = co_await std::move(settling);
        auto forgetting = forget(before.id);
        co_await std::move(forgetting);
        co_return settled;
    } catch (const AppApiException& error) {
        failure = std::current_exception();
        answerLost = error.code() == app_error_code::noUsableAnswer;
    }
    // Without an answer the payments may have been applied: the bill tells. Until it
    // does, the key stays for the next try, which the service then answers as the first.
    std::optional<PosBill> applied;
    if (answerLost) {
        auto checking = appliedSince(before, paise);
        applied = co_await std::move(checking);
    }
    if (!answerLost || applied) {
        auto forgetting = forget(before.id);
        co_await std::move(forgetting);
    }
    if (applied) {
        co_return *applied;
    }
    std::rethrow_exception(failure);
}

const Provider<std::shared_ptr<BillSettlement>> billSettlementProvider { "billSettlementProvider",
    [](Ref& ref) {
        return std::make_shared<BillSettlement>(
            ref.watch(posRepositoryProvider), ref.watch(localDatabaseProvider));
    } };

} // namespace dovrenta

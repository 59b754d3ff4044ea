#include "features/pos/data/kept_writes.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/error.h"
#include "core/offline/offline_queue_providers.h"

#include <QDebug>

#include <exception>

namespace dovrenta {

namespace {

QString settingOf(const QString& name)
{
    return u"pos.kept_write." + name;
}

} // namespace

KeptWrites::KeptWrites(
    std::shared_ptr<ApiClient> api, std::shared_ptr<LocalDatabase> database, std::optional<QueueOwner> member)
    : api_(std::move(api))
    , database_(std::move(database))
    , member_(std::move(member))
{ }

QCoro::Task<std::optional<KeptRequest>> KeptWrites::waiting(QString name) const
{
    const auto self = shared_from_this();
    std::vector<LocalSetting> rows;
    try {
        auto reading
            = database_->localSettings().select().where(LocalSettings::key.equals(settingOf(name))).get();
        rows = co_await std::move(reading);
    } catch (const sql::Error& error) {
        qWarning().noquote() << "The kept writes could not be read:" << error.what();
        throw;
    }
    if (rows.empty()) {
        co_return std::nullopt;
    }
    co_return KeptRequest::fromText(rows.front().value);
}

QCoro::Task<bool> KeptWrites::keep(QString name, KeptRequest request) const
{
    const auto self = shared_from_this();
    auto keeping = keepRequest(database_, settingOf(name), std::move(request));
    co_return co_await std::move(keeping);
}

QCoro::Task<> KeptWrites::forget(QString name) const
{
    const auto self = shared_from_this();
    auto forgetting = forgetRequest(database_, settingOf(name));
    co_await std::move(forgetting);
}

QCoro::Task<KeptWriteOutcome> KeptWrites::send(QString name, KeptRequest request) const
{
    const auto self = shared_from_this();
    auto resending = sendWaiting(name);
    std::optional<KeptWriteOutcome> resent = co_await std::move(resending);
    if (resent) {
        co_return std::move(*resent);
    }
    auto keeping = keep(name, request);
    if (!co_await std::move(keeping)) {
        co_return KeptWriteOutcome { KeptWriteOutcome::Kind::notSent };
    }
    auto sending = deliver(std::move(name), std::move(request), false);
    co_return co_await std::move(sending);
}

QCoro::Task<std::optional<KeptWriteOutcome>> KeptWrites::sendWaiting(QString name) const
{
    const auto self = shared_from_this();
    std::optional<KeptRequest> kept;
    try {
        auto reading = waiting(name);
        kept = co_await std::move(reading);
    } catch (const sql::Error&) {
        co_return KeptWriteOutcome { KeptWriteOutcome::Kind::notSent };
    }
    if (!kept) {
        co_return std::nullopt;
    }
    if (checkOf(*kept, member_) != KeptRequestCheck::sendAgain) {
        // It may not go again here: once the caller has said so, the next send goes as new.
        auto forgetting = forget(name);
        co_await std::move(forgetting);
        co_return KeptWriteOutcome { .kind = KeptWriteOutcome::Kind::untold, .request = std::move(kept) };
    }
    auto sending = deliver(std::move(name), std::move(*kept), true);
    co_return co_await std::move(sending);
}

QCoro::Task<KeptWriteOutcome> KeptWrites::deliver(QString name, KeptRequest request, bool again) const
{
    const auto self = shared_from_this();
    const DataParser<Json> asIs = [](const Json& data) { return data; };
    ApiRequestOptions options { .body = request.body,
        .requireData = true,
        .sendEmptyObject = request.method == u"POST",
        .quietWhenUnanswered = true,
        .idempotencyKey = request.key };
    std::exception_ptr refusal;
    try {
        auto sending = api_->request<Json>(request.method, request.path, asIs, std::move(options));
        ApiEnvelope<Json> answer = co_await std::move(sending);
        auto forgetting = forget(name);
        co_await std::move(forgetting);
        co_return KeptWriteOutcome { .kind = KeptWriteOutcome::Kind::answered,
            .data = std::move(*answer.data),
            .request = std::move(request) };
    } catch (const AppApiException& error) {
        if (answerLost(error) || (again && refusesTheSender(error))) {
            co_return KeptWriteOutcome { .kind = KeptWriteOutcome::Kind::unanswered,
                .request = std::move(request) };
        }
        refusal = std::current_exception();
    }
    auto forgetting = forget(name);
    co_await std::move(forgetting);
    std::rethrow_exception(refusal);
}

const Provider<std::shared_ptr<KeptWrites>> keptWritesProvider { "keptWritesProvider",
    [](Ref& ref) {
        return std::make_shared<KeptWrites>(
            ref.watch(apiClientProvider), ref.watch(localDatabaseProvider), watchQueueOwner(ref));
    } };

} // namespace dovrenta

/*
 * Sends the user's edited name and mobile number to the service and returns the user from its
 * answer.
 */
#include "features/profile/data/profile_repository.h"

#include "core/api/api_client_provider.h"

namespace dovrenta {

const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider { "profileRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ProfileRepository>(ref.watch(apiClientProvider)); } };

ProfileRepository::ProfileRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<AppUser> ProfileRepository::updateProfile(QString name, QString mobileNumber)
{
    // The local copy keeps the client alive across the await, even if the repository is destroyed
    // meanwhile.
    const std::shared_ptr<ApiClient> api = api_;
    Json body { { "name", name.toStdString() }, { "mobile_number", mobileNumber.toStdString() } };
    auto sending = api->patch<AppUser>(QStringLiteral("/profile"), &AppUser::fromJson, std::move(body));
    const ApiEnvelope<AppUser> envelope = co_await std::move(sending);
    // An answer can succeed yet carry no user; throwing keeps the dereference below valid.
    if (!envelope.data) {
        throw AppApiException(api_messages::unexpectedResponse(), app_error_code::noUsableAnswer);
    }
    co_return *envelope.data;
}

} // namespace dovrenta

#include "core/api/api_messages.h"

#include "core/storage/secure_store.h"

#include <QRegularExpression>

#include <array>

namespace dovrenta::api_messages {

namespace {

struct Message {
    const char* key;
    const char* english;

    QString text() const { return QString::fromLatin1(english); }
};

constexpr Message unexpectedResponseMessage { "api.error.unexpected_response",
    "We received an unexpected response. Please try again later." };
constexpr Message temporarilyUnavailableMessage { "api.error.temporarily_unavailable",
    "This service is temporarily unavailable. Please try again later." };
constexpr Message notFoundMessage { "api.error.not_found", "The requested item could not be found." };
constexpr Message loginExpiredMessage { "api.error.login_expired",
    "Login expired or unauthorized. Please sign in again." };
constexpr Message noPermissionMessage { "api.error.no_permission",
    "You do not have permission to perform this action." };
constexpr Message serviceTroubleMessage { "api.error.service_trouble",
    "The service is having trouble right now. Please try again later." };
constexpr Message connectionTimedOutMessage { "api.error.connection_timed_out",
    "Connection timed out. Check your internet connection." };
constexpr Message receiveTimedOutMessage { "api.error.receive_timed_out",
    "This is taking longer than expected. Please try again." };
constexpr Message couldNotConnectMessage { "api.error.could_not_connect",
    "Could not connect. Check your internet connection and try again." };
constexpr Message serviceNotVerifiedMessage { "api.error.service_not_verified",
    "The identity of the Dovrenta service could not be verified, so this connection may be intercepted. "
    "Nothing was sent. Use another network or ask your administrator." };
constexpr Message networkRequestFailedMessage { "api.error.network_request_failed",
    "Network request failed. Please try again." };
constexpr Message demoReadOnlyMessage { "api.error.demo_read_only",
    "Demo restaurant is read-only. Changes are disabled." };
constexpr Message noRestaurantMessage { "api.error.no_restaurant", "Choose your restaurant first." };
constexpr Message invalidPaginationMessage { "api.error.invalid_pagination", "Invalid pagination response." };
constexpr Message refreshFailedMessage { "api.error.refresh_failed",
    "We could not refresh this data. Please try again later." };
constexpr Message queuedWritesOneMessage { "sync.queued_before_pull_one",
    "{count} queued change must sync before pulling server data." };
constexpr Message queuedWritesOtherMessage { "sync.queued_before_pull",
    "{count} queued changes must sync before pulling server data." };
// What the service answers a request whose session has ended.
constexpr Message sessionEndedMessage { "api.error.session_ended",
    "Your session has ended. Please sign in again." };
// The service's refusals of a step that the order's flow no longer allows,
// and of a mobile number that another member has.
constexpr Message orderDeliveredMessage { "api.error.order_delivered",
    "This order has already been delivered." };
constexpr Message orderCancelledMessage { "api.error.order_cancelled", "This order has been cancelled." };
constexpr Message orderOfAnotherAgentMessage { "api.error.order_given_to_another_agent",
    "This order has been given to another agent." };
constexpr Message mobileInUseMessage { "api.error.mobile_in_use", "This mobile number is already in use." };
// Why a queued write was held back on this device.
constexpr Message fileUnreadableMessage { "sync.held.file_unreadable",
    "Its photo cannot be read on this device, so it was not sent." };

constexpr std::array<const Message*, 21> knownMessages { &unexpectedResponseMessage,
    &temporarilyUnavailableMessage, &notFoundMessage, &loginExpiredMessage, &noPermissionMessage,
    &serviceTroubleMessage, &connectionTimedOutMessage, &receiveTimedOutMessage, &couldNotConnectMessage,
    &networkRequestFailedMessage, &demoReadOnlyMessage, &noRestaurantMessage, &invalidPaginationMessage,
    &sessionEndedMessage, &refreshFailedMessage, &orderDeliveredMessage, &orderCancelledMessage,
    &orderOfAnotherAgentMessage, &mobileInUseMessage, &fileUnreadableMessage, &serviceNotVerifiedMessage };

} // namespace

QString unexpectedResponse()
{
    return unexpectedResponseMessage.text();
}
QString temporarilyUnavailable()
{
    return temporarilyUnavailableMessage.text();
}
QString notFound()
{
    return notFoundMessage.text();
}
QString loginExpired()
{
    return loginExpiredMessage.text();
}
QString noPermission()
{
    return noPermissionMessage.text();
}
QString serviceTrouble()
{
    return serviceTroubleMessage.text();
}
QString connectionTimedOut()
{
    return connectionTimedOutMessage.text();
}
QString receiveTimedOut()
{
    return receiveTimedOutMessage.text();
}
QString couldNotConnect()
{
    return couldNotConnectMessage.text();
}
QString serviceNotVerified()
{
    return serviceNotVerifiedMessage.text();
}
QString networkRequestFailed()
{
    return networkRequestFailedMessage.text();
}
QString demoReadOnly()
{
    return demoReadOnlyMessage.text();
}
QString noRestaurant()
{
    return noRestaurantMessage.text();
}
QString invalidPagination()
{
    return invalidPaginationMessage.text();
}

QString refreshFailed()
{
    return refreshFailedMessage.text();
}

QString fileUnreadable()
{
    return fileUnreadableMessage.text();
}

QString queuedWritesMustSync(qint64 count)
{
    return (count == 1 ? queuedWritesOne() : queuedWritesOther())
        .replace(QStringLiteral("{count}"), QString::number(count));
}

std::optional<qint64> queuedWritesCountOf(const QString& message)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^(\d+) queued changes? must sync before pulling server data\.$)re"));
    const QRegularExpressionMatch match = pattern.match(message);
    bool ok = false;
    const qint64 count = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

QString queuedWritesKey()
{
    return QString::fromLatin1(queuedWritesOtherMessage.key);
}

QString queuedWritesOne()
{
    return queuedWritesOneMessage.text();
}

QString queuedWritesOther()
{
    return queuedWritesOtherMessage.text();
}

std::optional<QString> translationKeyOf(const QString& message)
{
    for (const Message* known : knownMessages) {
        if (message == QLatin1String(known->english)) {
            return QString::fromLatin1(known->key);
        }
    }
    return std::nullopt;
}

QString keyringUnavailableKey()
{
    return QStringLiteral("api.error.keyring_unavailable");
}

QString keyringUnavailable()
{
    return QString::fromLatin1(keyringUnavailableLead);
}

std::optional<QString> keyringRefusalDetail(const QString& message)
{
    const QLatin1String lead(keyringUnavailableLead);
    if (!message.startsWith(lead)) {
        return std::nullopt;
    }
    return message.mid(lead.size()).trimmed();
}

} // namespace dovrenta::api_messages

#pragma once

#include <QString>

// The fixed user-facing messages of the API layer.
namespace dovrenta::api_messages {

inline QString unexpectedResponse()
{
    return QStringLiteral("We received an unexpected response. Please try again later.");
}
inline QString temporarilyUnavailable()
{
    return QStringLiteral("This service is temporarily unavailable. Please try again later.");
}
inline QString notFound()
{
    return QStringLiteral("The requested item could not be found.");
}
inline QString loginExpired()
{
    return QStringLiteral("Login expired or unauthorized. Please sign in again.");
}
inline QString noPermission()
{
    return QStringLiteral("You do not have permission to perform this action.");
}
inline QString serviceTrouble()
{
    return QStringLiteral("The service is having trouble right now. Please try again later.");
}
inline QString connectionTimedOut()
{
    return QStringLiteral("Connection timed out. Check your internet connection.");
}
inline QString receiveTimedOut()
{
    return QStringLiteral("This is taking longer than expected. Please try again.");
}
inline QString couldNotConnect()
{
    return QStringLiteral("Could not connect. Check your internet connection and try again.");
}
inline QString networkRequestFailed()
{
    return QStringLiteral("Network request failed. Please try again.");
}
inline QString demoReadOnly()
{
    return QStringLiteral("Demo restaurant is read-only. Changes are disabled.");
}
inline QString noRestaurant()
{
    return QStringLiteral("Choose your restaurant first.");
}
inline QString invalidPagination()
{
    return QStringLiteral("Invalid pagination response.");
}

} // namespace dovrenta::api_messages

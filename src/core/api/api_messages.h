#pragma once

#include <QString>

#include <optional>

// The fixed user-facing messages of the API layer, in English. Each has a
// translation key, so that a screen can show it in the selected language.
namespace dovrenta::api_messages {

QString unexpectedResponse();
QString temporarilyUnavailable();
QString notFound();
QString loginExpired();
QString noPermission();
QString serviceTrouble();
QString connectionTimedOut();
QString receiveTimedOut();
QString couldNotConnect();
QString networkRequestFailed();
QString demoReadOnly();
QString noRestaurant();
QString invalidPagination();

// The translation key of `message` when it is one of the messages above or
// the service's own answer to a request whose session has ended; none for any
// other text.
std::optional<QString> translationKeyOf(const QString& message);

} // namespace dovrenta::api_messages

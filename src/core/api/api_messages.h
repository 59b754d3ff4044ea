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
// A connection whose certificate was refused (wrong host, expired, self-signed, an interception).
QString serviceNotVerified();
QString networkRequestFailed();
QString demoReadOnly();
QString noRestaurant();
QString invalidPagination();
// A pull that did not run or did not succeed, for any other reason than a service failure.
QString refreshFailed();
// A queued write held back on this device because its photo cannot be read.
QString fileUnreadable();

// A pull held back because `count` queued writes have to be sent first.
QString queuedWritesMustSync(qint64 count);
// The count of a message made by queuedWritesMustSync; none for any other text.
std::optional<qint64> queuedWritesCountOf(const QString& message);
// The translation key of that message's form for more than one write; the key
// with "_one" holds the form for one (AppTranslations::plural).
QString queuedWritesKey();
// The English forms for one and for more writes, "{count}" in place of the count.
QString queuedWritesOne();
QString queuedWritesOther();

// The translation key of `message` when it is one of the messages above or
// the service's own answer to a request whose session has ended; none for any
// other text.
std::optional<QString> translationKeyOf(const QString& message);

// The keyring's refusal (a secure store's): its key, its lead in English, and
// the keyring's own detail after the lead; none for any other text.
QString keyringUnavailableKey();
QString keyringUnavailable();
std::optional<QString> keyringRefusalDetail(const QString& message);

} // namespace dovrenta::api_messages

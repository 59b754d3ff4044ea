/*
 * Translates a failure message by trying three forms in turn: a queued-writes count, a keyring
 * refusal with its detail, then the fixed messages.
 */
#include "core/localization/api_message_texts.h"

#include "core/api/api_messages.h"
#include "core/localization/app_translations.h"

namespace dovrenta {

QString translatedApiMessage(const AppTranslations& texts, const QString& message)
{
    // The test is on the optional, not the number, so a count of 0 takes this branch too.
    if (const std::optional<qint64> count = api_messages::queuedWritesCountOf(message)) {
        return texts.plural(api_messages::queuedWritesKey(), *count, api_messages::queuedWritesOne(),
            api_messages::queuedWritesOther());
    }
    if (const std::optional<QString> detail = api_messages::keyringRefusalDetail(message)) {
        // The keyring's own detail stays as the keyring words it.
        const QString lead
            = texts.t(api_messages::keyringUnavailableKey(), api_messages::keyringUnavailable());
        return detail->isEmpty() ? lead : lead + u' ' + *detail;
    }
    const std::optional<QString> key = api_messages::translationKeyOf(message);
    // The message is its own fallback, so a key without a text shows the original wording.
    return key ? texts.t(*key, message) : message;
}

} // namespace dovrenta

#include "features/pos/application/pos_failure_text.h"

namespace dovrenta {

namespace {

// The message of a service failure's text form; any other text whole.
QString withoutServiceFailurePrefix(const QString& failure)
{
    static const QString prefix = QStringLiteral("AppApiException(");
    static const QString separator = QStringLiteral("):");
    const qsizetype end = failure.indexOf(separator);
    if (!failure.startsWith(prefix) || end < 0) {
        return failure;
    }
    QString message = failure.mid(end + separator.size());
    const auto start
        = std::find_if_not(message.cbegin(), message.cend(), [](QChar c) { return c.isSpace(); });
    return message.sliced(start - message.cbegin());
}

} // namespace

PosText friendlyPosError(const QString& failure)
{
    const QString kept = withoutServiceFailurePrefix(failure);
    if (kept.contains(u"unexpected response")) {
        return { QStringLiteral("pos.error.unexpected_response"),
            QStringLiteral("The POS service returned data this app could not read. Please refresh after the "
                           "backend is updated."),
            {} };
    }
    if (!kept.trimmed().isEmpty()) {
        return { QString(), kept, {} };
    }
    return { QStringLiteral("pos.error.unavailable"),
        QStringLiteral("The POS service is temporarily unavailable. Please try again."), {} };
}

PosText keptWriteNotKnownText(KeptWriteOutcome::Kind kind, PosText unanswered)
{
    switch (kind) {
    case KeptWriteOutcome::Kind::notSent:
        return posText("pos.write.not_kept",
            "It was not sent: this device could not note it first. Nothing was changed; try again.");
    case KeptWriteOutcome::Kind::untold:
        return posText("pos.write.untold",
            "An earlier send of this from the till may have gone through, and it cannot be sent again in "
            "this "
            "session. Check what the service holds before trying again.");
    default:
        break;
    }
    return unanswered;
}

} // namespace dovrenta

#include "features/payments/application/payment_amount.h"

#include <QRegularExpression>

namespace dovrenta {

namespace {

// A crore of rupees: no bill or collection comes near it, and the sum of two
// amounts below it stays far from overflow.
constexpr qint64 maxPaise = 10'000'000LL * 100;

} // namespace

std::optional<qint64> parsePaise(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d*)(?:\.(\d{0,2}))?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString rupees = match.captured(1);
    const QString decimals = match.captured(2);
    if (rupees.isEmpty() && decimals.isEmpty()) {
        return std::nullopt;
    }
    if (rupees.size() > 12) {
        return std::nullopt;
    }
    const qint64 paise = rupees.toLongLong() * 100 + decimals.leftJustified(2, u'0').toLongLong();
    if (paise > maxPaise) {
        return std::nullopt;
    }
    return paise;
}

qint64 paiseOrZero(const QString& text)
{
    return parsePaise(text).value_or(0);
}

QString paiseText(qint64 paise)
{
    const QString sign = paise < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return sign + QString::number(magnitude / 100) + u'.'
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
}

double paiseToRupees(qint64 paise)
{
    return double(paise) / 100.0;
}

} // namespace dovrenta

#include "core/utils/money_format.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace dovrenta {

QString formatMoney(double amount)
{
    static const QLocale indianEnglish(QLocale::English, QLocale::India);
    static const QString rupee = QStringLiteral("₹");
    if (std::isnan(amount)) {
        return QStringLiteral("NaN");
    }
    // std::round rounds halves away from zero; -0.4 becomes -0 and shows as ₹0.
    const double rounded = std::round(amount);
    const QString sign = rounded < 0 ? QStringLiteral("-") : QString();
    if (std::isinf(rounded)) {
        return sign + rupee + QStringLiteral("∞");
    }
    return sign + rupee + indianEnglish.toString(std::fabs(rounded), 'f', 0);
}

QString formatPaise(qint64 paise)
{
    return formatMoney(double(paise) / 100.0);
}

namespace {

constexpr qint64 mostPaise = std::numeric_limits<qint64>::max();

qint64 saturated(bool negative)
{
    return negative ? -mostPaise : mostPaise;
}

} // namespace

qint64 toPaise(double rupees)
{
    if (!std::isfinite(rupees)) {
        return 0;
    }
    const double paise = std::round(rupees * 100);
    // 2^63 is the first double beyond the range; every smaller one converts exactly.
    if (std::fabs(paise) >= 9223372036854775808.0) {
        return saturated(paise < 0);
    }
    return qint64(paise);
}

qint64 addPaise(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum == std::numeric_limits<qint64>::min()) {
        return saturated(b < 0);
    }
    return sum;
}

qint64 multiplyPaise(qint64 paise, qint64 count)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(paise, count, &product) || product == std::numeric_limits<qint64>::min()) {
        return saturated((paise < 0) != (count < 0));
    }
    return product;
}

} // namespace dovrenta

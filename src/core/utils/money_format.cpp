#include "core/utils/money_format.h"

#include <QLocale>

#include <cmath>

namespace dovrenta {

namespace {

const QString& rupeeSign()
{
    static const QString rupee = QStringLiteral("₹");
    return rupee;
}

const QLocale& indianEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::India);
    return locale;
}

// Beyond this the paise of an amount are lost in a double's precision and
// the amount shows in whole rupees.
constexpr double largestAmountWithPaise = 1e13;

} // namespace

QString formatMoney(double amount)
{
    if (std::isnan(amount)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(amount)) {
        return (amount < 0 ? QStringLiteral("-") : QString()) + rupeeSign() + QStringLiteral("∞");
    }
    if (std::fabs(amount) >= largestAmountWithPaise) {
        const double rounded = std::round(amount);
        return (rounded < 0 ? QStringLiteral("-") : QString()) + rupeeSign()
            + indianEnglish().toString(std::fabs(rounded), 'f', 0);
    }
    return formatPaise(std::llround(amount * 100));
}

QString formatPaise(qint64 paise)
{
    // The magnitude as unsigned: the most negative paise has no positive twin.
    const quint64 magnitude = paise < 0 ? 0 - quint64(paise) : quint64(paise);
    QString text = (paise < 0 ? QStringLiteral("-") : QString()) + rupeeSign()
        + indianEnglish().toString(qulonglong(magnitude / 100));
    if (const quint64 fraction = magnitude % 100; fraction != 0) {
        text += QStringLiteral(".%1").arg(fraction, 2, 10, QLatin1Char('0'));
    }
    return text;
}

qint64 toPaise(double rupees)
{
    return std::isfinite(rupees) ? std::llround(rupees * 100) : 0;
}

} // namespace dovrenta

#include "core/utils/money_format.h"

#include <QLocale>

#include <cmath>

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

qint64 toPaise(double rupees)
{
    return std::isfinite(rupees) ? std::llround(rupees * 100) : 0;
}

} // namespace dovrenta

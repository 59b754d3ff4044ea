/*
 * Maps the raw strings of bills and payments to labels and route names, with a fallback for values
 * that are absent or not listed.
 */
#include "features/payments/application/bill_detail_rules.h"

#include "core/localization/app_translations.h"
#include "core/localization/wire_value_text.h"

#include <QStringList>

namespace dovrenta {

QString wireValueLabel(const QString& value)
{
    // Dropping empty parts keeps word[0] valid: "_needs__cleaning" still gives "Needs Cleaning",
    // and an empty value gives an empty label.
    QStringList words = value.split(u'_', Qt::SkipEmptyParts);
    for (QString& word : words) {
        word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

QString paymentTypeValue(const QString& paymentType)
{
    return paymentType.isEmpty() ? QStringLiteral("cash") : paymentType;
}

QString paymentTypeText(const AppTranslations& texts, const QString& paymentType)
{
    // Resolves a missing type first, so it takes the cash branch. The comparisons are
    // case-sensitive; "UPI" in capitals falls through to the last line.
    const QString type = paymentTypeValue(paymentType);
    if (type == u"cash") {
        return texts.t("payment.cash", "Cash");
    }
    if (type == u"upi") {
        return texts.t("payment.upi", "UPI");
    }
    if (type == u"card") {
        return texts.t("payment.card", "Card");
    }
    return wireValueWords(type);
}

QString billSourceRoute(const std::optional<QString>& from)
{
    static const QStringList sources { QStringLiteral("pos"), QStringLiteral("adminOrderDetails"),
        QStringLiteral("adminAllOrders"), QStringLiteral("adminOrders"), QStringLiteral("tables") };
    // Only listed names pass, so a caller gets one of these five whatever the query holds.
    return from && sources.contains(*from) ? *from : QStringLiteral("pos");
}

QString billBackRoute(const QString& sourceRoute)
{
    // The one source that does not lead back to itself: order details return to the list of all
    // orders.
    if (sourceRoute == u"adminOrderDetails") {
        return QStringLiteral("adminAllOrders");
    }
    static const QStringList own { QStringLiteral("adminOrders"), QStringLiteral("adminAllOrders"),
        QStringLiteral("tables") };
    return own.contains(sourceRoute) ? sourceRoute : QStringLiteral("pos");
}

} // namespace dovrenta

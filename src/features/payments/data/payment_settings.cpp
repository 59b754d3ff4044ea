#include "features/payments/data/payment_settings.h"

#include "core/utils/format_error.h"

#include <QStringList>
#include <QUrl>

namespace dovrenta {

namespace {

// The trimmed text form of the value under the first key that holds a value
// other than null; none when that text is empty.
std::optional<QString> readAccountText(
    const Json& object, std::string_view key, std::string_view fallbackKey = {})
{
    const Json* value = json::present(object, key);
    if (value == nullptr && !fallbackKey.empty()) {
        value = json::present(object, fallbackKey);
    }
    if (value == nullptr) {
        return std::nullopt;
    }
    QString text = json::textForm(*value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

} // namespace

PaymentSettings PaymentSettings::fromJson(const Json& value)
{
    if (value.is_null()) {
        return {};
    }
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("The payment settings are not an object."));
    }
    return {
        .storeUpiId = readAccountText(value, "store_upi_id"),
        .storeUpiPayeeName = readAccountText(value, "store_upi_payee_name"),
        .personalUpiId = readAccountText(value, "personal_upi_id", "upi_id"),
        .personalUpiPayeeName = readAccountText(value, "personal_upi_payee_name", "upi_payee_name"),
    };
}

Json PaymentSettings::toJson() const
{
    return Json {
        { "store_upi_id", json::optionalText(storeUpiId) },
        { "store_upi_payee_name", json::optionalText(storeUpiPayeeName) },
        { "personal_upi_id", json::optionalText(personalUpiId) },
        { "personal_upi_payee_name", json::optionalText(personalUpiPayeeName) },
    };
}

PaymentSettings PaymentSettings::copyWith(const Changes& changes) const
{
    return {
        .storeUpiId = changes.storeUpiId ? changes.storeUpiId : storeUpiId,
        .storeUpiPayeeName = changes.storeUpiPayeeName ? changes.storeUpiPayeeName : storeUpiPayeeName,
        .personalUpiId = changes.personalUpiId ? changes.personalUpiId : personalUpiId,
        .personalUpiPayeeName
        = changes.personalUpiPayeeName ? changes.personalUpiPayeeName : personalUpiPayeeName,
    };
}

namespace {

// Letters, digits and - _ . ! ~ * ' ( ) as they are, a space as "+", every
// other byte of the UTF-8 form as "%XX".
QString queryComponent(const QString& text)
{
    // Percent signs are encoded themselves, so "%20" can only stand for a space.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
    return encoded.replace(QLatin1String("%20"), QLatin1String("+"));
}

} // namespace

QString buildUpiUri(const QString& note, const QString& payeeName, const QString& upiId, double amount)
{
    const std::pair<const char*, QString> pairs[] = {
        { "pa", upiId },
        { "pn", payeeName },
        { "am", QString::number(amount, 'f', 2) },
        { "cu", QStringLiteral("INR") },
        { "tn", note },
    };
    QStringList query;
    for (const auto& [key, value] : pairs) {
        const QString name = QString::fromLatin1(key);
        query.append(value.isEmpty() ? name : name + u'=' + queryComponent(value));
    }
    return u"upi://pay?" + query.join(u'&');
}

} // namespace dovrenta

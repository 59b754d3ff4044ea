#include "features/payments/application/invoice_links.h"

#include "core/utils/form_validators.h"
#include "features/auth/application/auth_flow_controller.h"

#include <QDebug>

namespace dovrenta {

std::optional<QUrl> viewableInvoiceUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        qWarning().noquote() << "Not opening the invoice address" << address << ": not an http or https link";
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> invoiceWhatsAppLink(
    const QString& phone, const QString& billNumber, const QString& address)
{
    const QString mobile = AuthFlowController::normalizeIndianMobile(phone);
    if (FormValidators::indianMobileNumber(mobile)) {
        return std::nullopt;
    }
    const QString message = u"Invoice " + billNumber + u": " + address;
    return QUrl::fromEncoded(
        "https://wa.me/91" + mobile.toLatin1() + "?text=" + QUrl::toPercentEncoding(message),
        QUrl::StrictMode);
}

} // namespace dovrenta

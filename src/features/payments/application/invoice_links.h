#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace dovrenta {

// The public invoice address as a link to open: only an http or https
// address with a host; anything else is refused (and logged).
std::optional<QUrl> viewableInvoiceUrl(const QString& address);

// The WhatsApp click-to-chat link that sends "Invoice <bill>: <address>" to a
// customer; none unless the phone is a valid Indian mobile number, written
// with or without the country code.
std::optional<QUrl> invoiceWhatsAppLink(
    const QString& phone, const QString& billNumber, const QString& address);

} // namespace dovrenta

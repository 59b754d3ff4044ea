#include "shared/widgets/external_links.h"

#include <QDebug>
#include <QDesktopServices>
#include <QRegularExpression>

namespace dovrenta {

namespace {

// "geo:<lat>,<lng>" with an optional altitude, parameters and query.
bool isGeoLinkBody(const QString& body)
{
    static const QRegularExpression form(
        QStringLiteral("^-?\\d+(?:\\.\\d+)?,-?\\d+(?:\\.\\d+)?(?:,-?\\d+(?:\\.\\d+)?)?(?:[;?].*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    return form.match(body).hasMatch();
}

} // namespace

std::optional<QUrl> openableExternalLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    const bool geo = scheme == u"geo" && isGeoLinkBody(trimmed.mid(4));
    if (!url.isValid() || !(web || geo)) {
        // The link itself may name a customer's place: only its kind is logged.
        qWarning().noquote() << "Not opening a link of the scheme"
                             << (scheme.isEmpty() ? u"(none)"_qs : scheme.left(20))
                             << ": only http, https and geo links are opened";
        return std::nullopt;
    }
    return url;
}

bool openExternalLink(const QString& text)
{
    const std::optional<QUrl> url = openableExternalLink(text);
    return url && QDesktopServices::openUrl(*url);
}

} // namespace dovrenta

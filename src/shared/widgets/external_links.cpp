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
        qWarning().noquote() << "Not opening" << trimmed.left(200) << ": not an http, https or geo link";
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

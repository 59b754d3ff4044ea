/*
 * Fills a translated line by placeholder name, so a translation may put longitude first;
 * QString::number writes a decimal point whatever the language.
 */
#include "core/localization/coordinates_text.h"

#include "core/localization/app_translations.h"

namespace dovrenta {

QString coordinatesText(const AppTranslations& texts, double latitude, double longitude)
{
    return texts.t("map.coordinates.line", "Lat: {latitude}, Lng: {longitude}")
        .replace(QStringLiteral("{latitude}"), QString::number(latitude, 'f', 7))
        .replace(QStringLiteral("{longitude}"), QString::number(longitude, 'f', 7));
}

} // namespace dovrenta

/*
 * Builds a key in one pass, holding each dot back until another letter or digit follows it.
 */
#include "core/localization/translation_key.h"

namespace dovrenta {

std::optional<QString> maybeTranslationKeyFromLabel(const QString& prefix, const QString& label)
{
    // No spaces are added around "and": "R & D" gives "r.and.d", but "R&D" gives "randd".
    const QString words = label.toLower().replace(u'&', QStringLiteral("and"));
    QString part;
    bool pendingDot = false;
    for (const QChar c : words) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (pendingDot && !part.isEmpty()) {
                part.append(u'.');
            }
            pendingDot = false;
            part.append(c);
        } else {
            pendingDot = true;
        }
    }
    // A label wholly in another script, such as Malayalam, ends here.
    if (part.isEmpty()) {
        return std::nullopt;
    }
    return prefix + u'.' + part;
}

QString translationKeyFromLabel(const QString& prefix, const QString& label)
{
    return maybeTranslationKeyFromLabel(prefix, label).value_or(prefix);
}

} // namespace dovrenta

#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// The translation key of an English label under `prefix`: the label in lower
// case, "&" as "and", every run of other characters than a-z and 0-9 as one
// ".", outer dots dropped ("Today's delivery overview" under "section" ->
// "section.today.s.delivery.overview"). Nothing when no key part is left.
std::optional<QString> maybeTranslationKeyFromLabel(const QString& prefix, const QString& label);

// The same key, or `prefix` alone when the label gives no key part.
QString translationKeyFromLabel(const QString& prefix, const QString& label);

} // namespace dovrenta

#pragma once

#include "core/localization/app_language.h"

#include <QList>
#include <QString>

namespace dovrenta::LanguageChoices {

// The English name when the native name equals it, else "native (English)".
QString label(const AppLanguage& language);
// The option of `code`, else built-in English.
AppLanguage current(const QList<AppLanguage>& options, const QString& code);

} // namespace dovrenta::LanguageChoices

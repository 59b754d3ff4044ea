#pragma once

#include <QString>

namespace dovrenta {

class AppTranslations;

// The text a component shows for an English label: the translation under the
// key derived from the label with `prefix` ("Income & Expenses" under
// "section" is "section.income.and.expenses"), the label itself when there is
// none. A label without letters or digits gives no key and is shown as given.
QString translatedLabel(const AppTranslations& texts, const QString& prefix, const QString& label);

} // namespace dovrenta

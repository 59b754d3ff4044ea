#pragma once

#include <QString>

namespace dovrenta {

class AppTranslations;

// The text shown for a failure message of the service or the HTTP layer: its
// translation when it is one of the fixed messages the application knows,
// else the message as it came.
QString translatedApiMessage(const AppTranslations& texts, const QString& message);

} // namespace dovrenta

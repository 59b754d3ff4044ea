#pragma once

#include <QString>

namespace dovrenta::test {

// The id of the sandbox's "Starters" category.
inline const QString startersId = QStringLiteral("bff834da-8dde-4f93-971f-28aa7decc134");

} // namespace dovrenta::test

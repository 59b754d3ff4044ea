#include "core/database/sql/record.h"

namespace dovrenta::sql {

QString fieldName(std::string_view sqlName)
{
    QString name;
    name.reserve(qsizetype(sqlName.size()));
    bool upper = false;
    for (const char character : sqlName) {
        if (character == '_') {
            upper = true;
            continue;
        }
        name += upper ? QChar::fromLatin1(character).toUpper() : QChar::fromLatin1(character);
        upper = false;
    }
    return name;
}

} // namespace dovrenta::sql

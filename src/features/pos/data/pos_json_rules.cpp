#include "features/pos/data/pos_json_rules.h"

#include "features/pos/data/pos_records.h"

#include <QLoggingCategory>

namespace dovrenta::pos_json {

namespace {

Q_LOGGING_CATEGORY(posRecordsLog, "dovrenta.pos.records")

} // namespace

double readAmount(const Json& object, std::string_view key, double missing)
{
    return readRecordAmount(object, key, missing);
}

double readUnitPrice(const Json& object, std::string_view key)
{
    const double price = readAmount(object, key);
    if (price < 0) {
        qCWarning(posRecordsLog).noquote() << "Unit price" << price << "is below 0";
        return notANumber;
    }
    return price;
}

qint64 readBoundedInteger(const Json& object, std::string_view key, qint64 fallback, qint64 low, qint64 high)
{
    const qint64 number = json::readInt(object, key, fallback);
    if (number >= low && number <= high) {
        return number;
    }
    qCWarning(posRecordsLog).noquote()
        << "Whole number" << QString::fromUtf8(key.data(), qsizetype(key.size())) << number << "is outside"
        << low << "to" << high;
    return number < low ? low : high;
}

} // namespace dovrenta::pos_json

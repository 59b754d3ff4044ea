#pragma once

#include "core/utils/bill_pricing.h"
#include "core/utils/format_error.h"
#include "core/utils/json.h"

#include <QList>

#include <optional>

#include <string_view>

namespace dovrenta {

// No amount of the service's records goes beyond ±maxRecordAmount rupees (a thousand crore).
inline constexpr double maxRecordAmount = maxPosAmount;

// An amount in rupees of a record the service sent: a number, or a decimal
// text. Absent or null gives none. A value that is present but is no readable
// amount within ±maxRecordAmount reads as not a number, and the reason is
// logged: an amount the service sent is never taken for 0.
std::optional<double> readRecordAmount(const Json& object, std::string_view key);
// The same with absent or null giving `missing`.
double readRecordAmount(const Json& object, std::string_view key, double missing);
// A figure of the service that cannot be below 0 (a sum collected, a sale):
// as readRecordAmount, absent, null and below 0 being unknown (not a number) too.
double readRecordFigure(const Json& object, std::string_view key);
// A count of records: none when absent, null, not a whole number or below 0.
std::optional<qint64> readRecordCount(const Json& object, std::string_view key);

// Whether an element of a list that the service sent can be one of its
// records: an object whose "id" is a text or a number, not blank.
bool isListedRecord(const Json& element);

// "<What> must be a list.", `what` with its first letter in capitals.
QString listExpectedMessage(std::string_view what);

// Logs that the element at `index` of a list of `what` was left out, and why.
void logLeftOutElement(std::string_view what, qsizetype index, const QString& reason);

// The records of a list that the service sent, in its order: each element that
// is an object with an id (isListedRecord), read by `read`. An element that is
// not one, or that `read` refuses (a FormatError or a JSON error), is left out
// and logged, so that one bad row does not hide the others. Anything but a
// list gives no records.
template <class R, class Read>
QList<R> readListedRecords(const Json& list, std::string_view what, Read&& read)
{
    QList<R> records;
    if (!list.is_array()) {
        return records;
    }
    records.reserve(qsizetype(list.size()));
    qsizetype index = 0;
    for (const Json& element : list) {
        if (!isListedRecord(element)) {
            logLeftOutElement(what, index, QStringLiteral("not an object with an id"));
        } else {
            try {
                records.append(read(element));
            } catch (const FormatError& error) {
                logLeftOutElement(what, index, error.message());
            } catch (const Json::exception& error) {
                logLeftOutElement(what, index, QString::fromUtf8(error.what()));
            }
        }
        ++index;
    }
    return records;
}

// The same with the record's own reader, R::fromJson.
template <class R> QList<R> readListedRecords(const Json& list, std::string_view what)
{
    return readListedRecords<R>(list, what, [](const Json& element) { return R::fromJson(element); });
}

// A list that the service answered with: null gives no records, anything but
// a list is a FormatError ("<What> must be a list."), a list gives its records
// as readListedRecords.
template <class R> QList<R> readListAnswer(const Json& data, std::string_view what)
{
    if (!data.is_null() && !data.is_array()) {
        throw FormatError(listExpectedMessage(what));
    }
    return readListedRecords<R>(data, what);
}

} // namespace dovrenta

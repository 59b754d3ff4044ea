#include "core/utils/listed_records.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace dovrenta {

bool isListedRecord(const Json& element)
{
    const Json* id = json::present(element, "id");
    return element.is_object() && id != nullptr && (id->is_string() || id->is_number())
        && !json::textForm(*id).trimmed().isEmpty();
}

namespace {

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<double> readRecordAmount(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::optional<double> number = json::toDouble(*value);
    if (!number || std::fabs(*number) > maxRecordAmount) {
        qWarning().noquote() << "Amount" << textOf(key) << QString::fromStdString(json::dump(*value)).left(64)
                             << "is unreadable or out of range";
        return std::numeric_limits<double>::quiet_NaN();
    }
    return number;
}

double readRecordAmount(const Json& object, std::string_view key, double missing)
{
    return readRecordAmount(object, key).value_or(missing);
}

double readRecordFigure(const Json& object, std::string_view key)
{
    const double figure = readRecordAmount(object, key, std::numeric_limits<double>::quiet_NaN());
    if (figure < 0) {
        qWarning().noquote() << "Figure" << textOf(key) << figure << "is below 0";
        return std::numeric_limits<double>::quiet_NaN();
    }
    return figure;
}

std::optional<qint64> readRecordCount(const Json& object, std::string_view key)
{
    const Json* value = json::present(object, key);
    const bool fraction = value != nullptr && value->is_number_float()
        && std::trunc(value->get<double>()) != value->get<double>();
    const std::optional<qint64> count = value && !fraction ? json::toInteger(*value) : std::nullopt;
    if (!count || *count < 0) {
        qWarning().noquote() << "Count" << textOf(key) << "is absent, unreadable or below 0";
        return std::nullopt;
    }
    return count;
}

QString listExpectedMessage(std::string_view what)
{
    QString name = textOf(what);
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name + u" must be a list.";
}

void logLeftOutElement(std::string_view what, qsizetype index, const QString& reason)
{
    qWarning().noquote() << "Left out element" << index << "of the" << textOf(what) << "list:" << reason;
}

} // namespace dovrenta

#include "core/utils/listed_records.h"

#include <QDebug>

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

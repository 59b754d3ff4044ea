#include "core/offline/queued_write_references.h"

#include <QStringList>

namespace dovrenta::queued_write_references {

namespace {

void collectTexts(const Json& value, QSet<QString>& names)
{
    if (value.is_string()) {
        names.insert(json::textForm(value));
    } else if (value.is_structured()) {
        for (const Json& element : value) {
            collectTexts(element, names);
        }
    }
}

bool replaceInBody(Json& value, const std::string& from, const std::string& to)
{
    if (value.is_string()) {
        if (value.get_ref<const std::string&>() != from) {
            return false;
        }
        value = to;
        return true;
    }
    bool replaced = false;
    if (value.is_structured()) {
        for (Json& element : value) {
            replaced = replaceInBody(element, from, to) || replaced;
        }
    }
    return replaced;
}

} // namespace

QSet<QString> namesIn(const QString& path, const Json& body)
{
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    QSet<QString> names(segments.begin(), segments.end());
    collectTexts(body, names);
    return names;
}

QStringList recordsWritten(const QString& path, const QString& createsTemporaryId)
{
    QStringList records = path.split(u'/', Qt::SkipEmptyParts);
    if (!createsTemporaryId.isEmpty()) {
        records.append(createsTemporaryId);
    }
    return records;
}

bool replace(QString& path, Json& body, const QString& from, const QString& to)
{
    QStringList segments = path.split(u'/');
    bool replaced = false;
    for (QString& segment : segments) {
        if (segment == from) {
            segment = to;
            replaced = true;
        }
    }
    path = segments.join(u'/');
    return replaceInBody(body, from.toStdString(), to.toStdString()) || replaced;
}

} // namespace dovrenta::queued_write_references

#include "core/offline/queued_upload.h"

#include <QStringList>

namespace dovrenta::queued_upload {

namespace {

constexpr const char* key = "upload";

} // namespace

Json attach(Json body, const Upload& upload)
{
    Json segments = Json::array();
    for (const QString& segment : upload.path.split(u'/', Qt::SkipEmptyParts)) {
        segments.push_back(segment.toStdString());
    }
    body[key] = Json { { "to", segments }, { "file", upload.file.toStdString() }, { "field", upload.field } };
    return body;
}

std::optional<Upload> take(Json& body)
{
    if (!body.is_object() || !body.contains(key)) {
        return std::nullopt;
    }
    const Json upload = body[key];
    body.erase(key);
    const Json* segments = json::find(upload, "to");
    if (segments == nullptr || !segments->is_array() || segments->empty()) {
        return std::nullopt;
    }
    QString path;
    for (const Json& segment : *segments) {
        path += QLatin1Char('/');
        path += json::textForm(segment);
    }
    const QString file = json::readText(upload, "file");
    const QString field = json::readText(upload, "field");
    if (file.isEmpty() || field.isEmpty()) {
        return std::nullopt;
    }
    return Upload { path, file, field.toStdString() };
}

QByteArray uploadKey(const QString& writeKey)
{
    return writeKey.toUtf8() + ".upload";
}

std::optional<QString> answeredAddress(const std::optional<Json>& data)
{
    if (!data || !data->is_object()) {
        return std::nullopt;
    }
    const Json* address = json::firstPresent(*data, { "url", "path" });
    return address != nullptr ? std::optional(json::textForm(*address)) : std::nullopt;
}

} // namespace dovrenta::queued_upload

#include "core/api/api_diagnostics_logger.h"

#include "core/api/diagnostics_log_writer.h"
#include "core/utils/clock.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace dovrenta {

namespace {

const QString logFileName = QStringLiteral("api_diagnostics.log");
const QString fallbackLogFileName = QStringLiteral("brasvella_api_diagnostics.log");

// Deeper structures are not walked (and never reach the JSON writer, which recurses).
constexpr int maxRedactionDepth = 128;

bool namesSecret(const std::string& key)
{
    static const QRegularExpression secretWords(
        QStringLiteral("token|receipt|password|otp|secret|authorization"),
        QRegularExpression::CaseInsensitiveOption);
    return secretWords.match(QString::fromStdString(key)).hasMatch();
}

Json redactAt(const Json& value, int depth)
{
    if (depth > maxRedactionDepth && (value.is_object() || value.is_array())) {
        return "[nested too deep]";
    }
    if (value.is_object()) {
        Json masked = Json::object();
        for (const auto& [key, item] : value.items()) {
            masked[key] = namesSecret(key) ? Json("***") : redactAt(item, depth + 1);
        }
        return masked;
    }
    if (value.is_array()) {
        Json masked = Json::array();
        for (const Json& item : value) {
            masked.push_back(redactAt(item, depth + 1));
        }
        return masked;
    }
    if (value.is_string()) {
        const std::optional<Json> decoded = json::parse(QByteArray::fromStdString(value.get<std::string>()));
        if (decoded && (decoded->is_object() || decoded->is_array())) {
            return redactAt(*decoded, depth + 1);
        }
    }
    return value;
}

QString timestamp()
{
    return Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Destroyed when the program ends, once it has written every entry logged before.
DiagnosticsLogWriter& writer()
{
    static DiagnosticsLogWriter instance(ApiDiagnosticsLogger::rollOverBytes);
    return instance;
}

void append(const Json& entry)
{
    QByteArray line = QByteArray::fromStdString(json::dump(entry));
    line.append('\n');
    writer().append(ApiDiagnosticsLogger::logFilePath(), std::move(line));
}

} // namespace

QString ApiDiagnosticsLogger::logFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) {
        return QDir(QDir::tempPath()).filePath(fallbackLogFileName);
    }
    return QDir(folder).filePath(logFileName);
}

void ApiDiagnosticsLogger::flush()
{
    writer().flush();
}

Json ApiDiagnosticsLogger::redact(const Json& value)
{
    return redactAt(value, 0);
}

QString ApiDiagnosticsLogger::preview(const Json& payload)
{
    if (payload.is_null()) {
        return QStringLiteral("null");
    }
    const Json masked = redact(payload);
    QString text = masked.is_string() ? QString::fromStdString(masked.get<std::string>())
                                      : QString::fromStdString(json::dump(masked));
    if (text.size() > previewLimit) {
        text = text.left(previewLimit) + QStringLiteral("...");
    }
    return text;
}

void ApiDiagnosticsLogger::logApiFailure(const ApiFailureRecord& failure)
{
    Json entry = Json::object();
    entry["timestamp"] = timestamp().toStdString();
    entry["reason"] = failure.reason.toStdString();
    entry["method"] = failure.method.toStdString();
    entry["url"] = failure.url.toStdString();
    entry["http_status"] = failure.httpStatus ? Json(*failure.httpStatus) : Json(nullptr);
    entry["payload_type"] = failure.payload.type_name();
    entry["payload_preview"] = preview(failure.payload).toStdString();
    if (failure.error) {
        entry["error"] = failure.error->toStdString();
    }
    if (failure.stackTrace) {
        entry["stack_trace"] = failure.stackTrace->toStdString();
    }
    append(entry);
}

void ApiDiagnosticsLogger::logEvent(const QString& message, const Json& context)
{
    Json entry = Json::object();
    entry["timestamp"] = timestamp().toStdString();
    entry["message"] = message.toStdString();
    if (!context.empty()) {
        entry["context"] = redact(context);
    }
    append(entry);
}

} // namespace dovrenta

#include "multipart_form.h"

#include <QList>

namespace dovrenta::sandbox {

namespace {

std::optional<QByteArray> boundaryOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    if (parts.isEmpty() || parts.front().trimmed().toLower() != "multipart/form-data") {
        return std::nullopt;
    }
    for (const QByteArray& part : parts.mid(1)) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("boundary=")) {
            QByteArray boundary = parameter.mid(9);
            if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"')) {
                boundary = boundary.mid(1, boundary.size() - 2);
            }
            return boundary.isEmpty() ? std::nullopt : std::optional(boundary);
        }
    }
    return std::nullopt;
}

// The value of `name` in a Content-Disposition header, such as name="image".
QByteArray dispositionValue(const QByteArray& header, const QByteArray& name)
{
    const QByteArray key = name + "=\"";
    const qsizetype start = header.indexOf(key);
    if (start < 0) {
        return {};
    }
    const qsizetype end = header.indexOf('"', start + key.size());
    return end < 0 ? QByteArray() : header.mid(start + key.size(), end - start - key.size());
}

} // namespace

std::optional<FormFile> formFile(const SandboxRequest& request, const QByteArray& field)
{
    const std::optional<QByteArray> boundary
        = boundaryOf(request.header("Content-Type").value_or(QByteArray()));
    if (!boundary) {
        return std::nullopt;
    }
    const QByteArray delimiter = "--" + *boundary;
    const QByteArray separator = "\r\n" + delimiter;
    const QByteArray& body = request.body;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype partStart = at + delimiter.size();
        if (body.mid(partStart, 2) == "--") {
            break; // the closing delimiter
        }
        const qsizetype next = body.indexOf(separator, partStart);
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", partStart);
        if (next < 0 || headersEnd < 0 || headersEnd > next) {
            break;
        }
        FormFile file;
        QByteArray disposition;
        for (const QByteArray& line : body.mid(partStart, headersEnd - partStart).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-disposition") {
                disposition = line.mid(colon + 1).trimmed();
            } else if (name == "content-type") {
                file.contentType = line.mid(colon + 1).trimmed();
            }
        }
        if (dispositionValue(disposition, "name") == field) {
            file.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
            return file;
        }
        at = next + 2;
    }
    return std::nullopt;
}

} // namespace dovrenta::sandbox

#pragma once

#include "sandbox_request.h"

#include <QByteArray>

#include <optional>

namespace dovrenta::sandbox {

// One file of a multipart/form-data body.
struct FormFile {
    QByteArray contentType;
    QByteArray bytes;
};

// The file sent in the form field `field` of the request's multipart/form-data
// body; nothing when the body is not such a form or lacks that field.
std::optional<FormFile> formFile(const SandboxRequest& request, const QByteArray& field);

} // namespace dovrenta::sandbox

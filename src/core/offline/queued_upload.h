#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace dovrenta::queued_upload {

// The file of an upload cannot be read on this device when its write goes:
// the write is not sent, and waits for the user to send it without the file
// or to discard it.
class UnreadableFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file of this device (a photo taken while the line was down) that a write
// sends before itself: the address the service answers for it goes into the
// write's body under `field`. The write's body holds it under "upload" until
// the write goes out, so that it waits in the queue with the write.
struct Upload {
    QString path; // where the file goes, "/orders/<id>/parcel-image"
    QString file;
    std::string field;
};

// `body` carrying `upload`. The path is kept by segments, so that the id of a
// record created on this device is replaced in it with the rest of the write.
Json attach(Json body, const Upload& upload);

// Takes the upload out of `body`; none when it carries none it can read.
std::optional<Upload> take(Json& body);

// The idempotency key of the upload of the write queued under `writeKey`, so
// that an upload whose answer was lost is not a second file on the service.
QByteArray uploadKey(const QString& writeKey);

// The address of an uploaded file in the service's answer ("url" or "path").
std::optional<QString> answeredAddress(const std::optional<Json>& data);

} // namespace dovrenta::queued_upload

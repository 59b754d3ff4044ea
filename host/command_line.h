#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace dovrenta::host {

// The program's arguments without the program path, in order. An argument that
// is not valid UTF-8 becomes an empty string in its place.
QStringList commandLineArgumentsUtf8(int argc, const char* const* argv);

// `bytes` as text when they are valid UTF-8 (no invalid or overlong sequence,
// no encoded surrogate), else nothing. A leading byte order mark is kept.
std::optional<QString> decodeUtf8Strictly(QByteArrayView bytes);

// Whether `text` is a link that the host hands to the application: it begins
// with "dovrenta://", "brasvella://" or "tervanedelivery://", or it begins with
// "https://" or "http://" and holds "/open/tables/" anywhere. Case-sensitive,
// neither trimmed nor decoded.
bool looksLikeAppLink(QStringView text);

// The first argument, in order, that looks like a link.
std::optional<QString> firstAppLink(const QStringList& arguments);

} // namespace dovrenta::host

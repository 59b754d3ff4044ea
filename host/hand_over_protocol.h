#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

namespace dovrenta::host {

// What a later start of the program sends to the running instance over its
// per-user local socket. Each message is a frame: its type and the length of
// its payload, both as 32-bit big-endian numbers, then the payload. A hand-over
// is at most one link followed by the request to come to the front, which ends it.
enum class HandOverType : std::uint32_t {
    AppLink = 1, // payload: the link as UTF-8
    BringToFront = 2, // no payload
};

inline constexpr qsizetype handOverHeaderSize = 8;
inline constexpr qsizetype maxHandOverPayload = 8 * 1024;

QByteArray encodeHandOver(HandOverType type, QByteArrayView payload = {});

struct HandOverMessage {
    HandOverType type;
    QString link; // for AppLink

    bool operator==(const HandOverMessage&) const = default;
};

// Reads the frames of one connection as its bytes arrive. A connection that
// breaks the rules (an unknown type, a payload too large, a link that is not
// valid UTF-8 or does not look like a link, a second link, anything after the
// request to come to the front) is broken for good and yields nothing more.
class HandOverReader {
public:
    // Takes the next bytes; returns the messages they complete.
    QList<HandOverMessage> read(QByteArrayView bytes);

    bool isBroken() const { return broken_; }
    bool isComplete() const { return complete_; }

private:
    bool accept(HandOverType type, QByteArrayView payload, QList<HandOverMessage>& messages);

    QByteArray buffer_;
    bool hasLink_ = false;
    bool complete_ = false;
    bool broken_ = false;
};

} // namespace dovrenta::host

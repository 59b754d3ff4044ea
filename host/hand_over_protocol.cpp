/*
 * Encodes hand-over frames and reassembles them from a byte stream that may arrive in pieces.
 * read() collects bytes in buffer_, cuts off each full frame and lets accept() judge it against
 * what came before. The three flags carry that state from one call to the next, and a break is
 * final.
 */
#include "host/hand_over_protocol.h"

#include "host/command_line.h"

#include <QtEndian>

namespace dovrenta::host {

QByteArray encodeHandOver(HandOverType type, QByteArrayView payload)
{
    QByteArray frame(handOverHeaderSize, Qt::Uninitialized);
    // A 20-byte link gives a 28-byte frame: 00 00 00 01, then 00 00 00 14, then the link.
    qToBigEndian<std::uint32_t>(static_cast<std::uint32_t>(type), frame.data());
    qToBigEndian<std::uint32_t>(static_cast<std::uint32_t>(payload.size()), frame.data() + 4);
    frame.append(payload);
    return frame;
}

QList<HandOverMessage> HandOverReader::read(QByteArrayView bytes)
{
    QList<HandOverMessage> messages;
    if (broken_) {
        return messages;
    }
    buffer_.append(bytes);
    while (!broken_ && buffer_.size() >= handOverHeaderSize) {
        const auto type = qFromBigEndian<std::uint32_t>(buffer_.constData());
        const auto length = qFromBigEndian<std::uint32_t>(buffer_.constData() + 4);
        // The length is checked before the payload has arrived, so an oversized frame is refused
        // from its header instead of being buffered.
        if (length > maxHandOverPayload) {
            broken_ = true;
            break;
        }
        const qsizetype frameSize = handOverHeaderSize + static_cast<qsizetype>(length);
        if (buffer_.size() < frameSize) {
            break;
        }
        const QByteArrayView payload(buffer_.constData() + handOverHeaderSize, length);
        // The payload points into buffer_, so accept() must finish before the frame is removed.
        broken_ = !accept(static_cast<HandOverType>(type), payload, messages);
        buffer_.remove(0, frameSize);
    }
    if (broken_) {
        buffer_.clear();
    }
    return messages;
}

bool HandOverReader::accept(HandOverType type, QByteArrayView payload, QList<HandOverMessage>& messages)
{
    if (complete_) {
        return false;
    }
    switch (type) {
    case HandOverType::AppLink: {
        const std::optional<QString> link = decodeUtf8Strictly(payload);
        if (hasLink_ || !link || !looksLikeAppLink(*link)) {
            return false;
        }
        hasLink_ = true;
        messages.append({ type, *link });
        return true;
    }
    case HandOverType::BringToFront:
        if (!payload.isEmpty()) {
            return false;
        }
        complete_ = true;
        messages.append({ type, {} });
        return true;
    }
    // The cast in read() lets any number through; types outside the enum end here and break the
    // connection.
    return false;
}

} // namespace dovrenta::host

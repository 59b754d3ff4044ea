// The hand-over from a later start of the program to the running one: the
// same bytes give the same messages however they are split on the way, the
// messages keep the protocol's order, and once broken a connection yields nothing.

#include "fuzz_support.h"
#include "host/command_line.h"
#include "host/hand_over_protocol.h"

#include <algorithm>

using namespace dovrenta;
using namespace dovrenta::host;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    HandOverReader whole;
    const QList<HandOverMessage> messages = whole.read(bytes);

    // The first byte picks the size of the pieces the bytes arrive in.
    const qsizetype piece = bytes.isEmpty() ? 1 : 1 + static_cast<unsigned char>(bytes.front()) % 13;
    HandOverReader pieces;
    QList<HandOverMessage> pieceMessages;
    for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
        pieceMessages
            += pieces.read(QByteArrayView(bytes).sliced(offset, std::min(piece, bytes.size() - offset)));
    }
    require(pieceMessages == messages, "the messages do not depend on how the bytes arrive");
    require(pieces.isBroken() == whole.isBroken() && pieces.isComplete() == whole.isComplete(),
        "the state does not depend on how the bytes arrive");

    QByteArray encoded;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const HandOverMessage& message = messages[index];
        if (message.type == HandOverType::AppLink) {
            require(index == 0, "a link comes first, and only once");
            require(looksLikeAppLink(message.link), "a handed-over link looks like a link");
            encoded += encodeHandOver(message.type, message.link.toUtf8());
        } else {
            require(index == messages.size() - 1 && whole.isComplete(),
                "the request to come to the front ends it");
            encoded += encodeHandOver(message.type);
        }
    }
    HandOverReader again;
    require(again.read(encoded) == messages && !again.isBroken(), "the messages, sent again, read the same");

    if (whole.isBroken()) {
        require(whole.read(encodeHandOver(HandOverType::BringToFront)).isEmpty(),
            "a broken connection yields nothing");
    }
    return 0;
}

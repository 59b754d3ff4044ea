/*
 * Repairs wrongly decoded text by turning each character back into its byte and decoding the bytes
 * as UTF-8. A quick scan for four marker characters decides whether to try; after that, a
 * character without a byte, a decoding error or a blank result gives back the original text. For
 * "cafÃ©", Ã and © become C3 A9, which decodes to é.
 */
#include "core/localization/mojibake_repair.h"

#include <QStringDecoder>

#include <array>
#include <utility>

namespace dovrenta {

namespace {

// The characters of Windows-1252 in 0x80 to 0x9F (0x81, 0x8D, 0x8F, 0x90 and 0x9D are unused).
constexpr std::array<std::pair<char32_t, unsigned char>, 27> windows1252High { {
    { U'\u20AC', 0x80 },
    { U'\u201A', 0x82 },
    { U'\u0192', 0x83 },
    { U'\u201E', 0x84 },
    { U'\u2026', 0x85 },
    { U'\u2020', 0x86 },
    { U'\u2021', 0x87 },
    { U'\u02C6', 0x88 },
    { U'\u2030', 0x89 },
    { U'\u0160', 0x8A },
    { U'\u2039', 0x8B },
    { U'\u0152', 0x8C },
    { U'\u017D', 0x8E },
    { U'\u2018', 0x91 },
    { U'\u2019', 0x92 },
    { U'\u201C', 0x93 },
    { U'\u201D', 0x94 },
    { U'\u2022', 0x95 },
    { U'\u2013', 0x96 },
    { U'\u2014', 0x97 },
    { U'\u02DC', 0x98 },
    { U'\u2122', 0x99 },
    { U'\u0161', 0x9A },
    { U'\u203A', 0x9B },
    { U'\u0153', 0x9C },
    { U'\u017E', 0x9E },
    { U'\u0178', 0x9F },
} };

} // namespace

bool looksLikeUtf8Mojibake(const QString& text)
{
    // A marker only makes damage possible. A genuine "à la carte" passes this test too, but its
    // bytes E0 20 are not valid UTF-8, so the text is kept.
    for (const QChar c : text) {
        if (c == u'\u00C3' || c == u'\u00C2' || c == u'\u00E0' || c == u'\u00E2') {
            return true;
        }
    }
    return false;
}

std::optional<char> windows1252Byte(char32_t codePoint)
{
    // Takes in 0x80 to 0x9F as well, which is how text misread as Latin-1 holds those bytes.
    if (codePoint <= 0xFF) {
        return char(codePoint);
    }
    for (const auto& [character, byte] : windows1252High) {
        if (character == codePoint) {
            return char(byte);
        }
    }
    return std::nullopt;
}

QString normalizePossiblyMojibake(const QString& text)
{
    if (!looksLikeUtf8Mojibake(text)) {
        return text;
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        const std::optional<char> byte = windows1252Byte(codePoint);
        // The repair is all or nothing: a single Malayalam letter among damaged characters leaves
        // the whole text as it was.
        if (!byte) {
            return text;
        }
        bytes.append(*byte);
    }
    // Stateless: a sequence cut off at the end is an error, not left for more input.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The decoder does its work on this conversion to QString, so hasError() must be asked after
    // it.
    const QString decoded = decoder(bytes);
    if (decoder.hasError() || decoded.trimmed().isEmpty()) {
        return text;
    }
    return decoded;
}

} // namespace dovrenta

#pragma once

#include <QString>

#include <optional>

namespace dovrenta {

// Texts whose UTF-8 bytes were read somewhere as Windows-1252 (or Latin-1)
// characters, such as "cafÃ©" for "café", come back whole; every other text
// stays as it is. The repair never fails.
QString normalizePossiblyMojibake(const QString& text);

// Whether the text holds one of the characters that such texts begin their
// sequences with: Ã, Â, à or â.
bool looksLikeUtf8Mojibake(const QString& text);

// The byte that a character stands for when Windows-1252 text is read back:
// its own value up to 0xFF, the Windows-1252 byte of the 27 characters that
// code page places in 0x80 to 0x9F, and nothing for any other character.
std::optional<char> windows1252Byte(char32_t codePoint);

} // namespace dovrenta

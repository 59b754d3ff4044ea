#pragma once

#include <QString>

class QLabel;

namespace dovrenta {

// The one way of showing text that comes from a record, the service or a
// language pack (a customer's, a table's or a dish's name, a comment, a
// translated text). Qt renders a label's or a tooltip's text as rich text
// whenever it looks like markup, and loads the pictures it names, local files
// included; these show it as it is.

// `text` with each bidirectional embedding, override or isolate control
// (U+202A to U+202E, U+2066 to U+2069) shown as a visible mark (U+FFFD), so
// that a record's text can never turn itself, or the text around it, around
// ("\u202Eevil" would read "live"). The marks of direction (U+200E, U+200F)
// that right-to-left names need stay.
QString withoutBidiOverrides(const QString& text);

// Sets `text` on `label` as plain text (withoutBidiOverrides), in the font families of the text's
// script first (setFontForText), so that a name in another script than the
// interface language's is shaped with its own family.
void showRecordText(QLabel* label, const QString& text);

// The first character of `name` as a reader sees it (a letter with its vowel
// signs and marks: "সৌ" of "সৌমিত্র"), in capitals; empty for a blank name.
QString initialOf(const QString& name);

// `text` as a tooltip that Qt shows as it is (withoutBidiOverrides): a text that Qt would take for
// markup is escaped into a paragraph of rich text (a tooltip has no plain
// format of its own); any other stays as it is.
QString plainToolTip(const QString& text);

} // namespace dovrenta

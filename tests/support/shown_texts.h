#pragma once

#include <QStringList>

class QWidget;

namespace dovrenta::test {

// The texts that the shown widgets under `root` put before a reader: label
// texts (rich text as the plain text it shows), button texts and the items of
// their menus, placeholders and the texts of text fields, drop-down items, tab
// titles, group box titles, tooltips (as Qt shows them), accessible names and descriptions (the
// texts of widgets that paint their own), the display data of item views'
// rows and their headers. Blank texts are left out; each text is trimmed.
QStringList shownTextsOf(const QWidget* root);

} // namespace dovrenta::test

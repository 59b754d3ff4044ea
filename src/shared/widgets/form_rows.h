#pragma once

#include "shared/theme/theme_style.h"

class QLabel;
class QWidget;

namespace dovrenta {

// The rows of an input form.

// A label of plain text in a text style of the theme that wraps its lines.
QLabel* textLabel(TextStyle style, TextTone tone = TextTone::normal);

// A bold label for labeledField.
QLabel* fieldLabel();
// A field with its label above it (the label is the field's buddy) and an
// optional guidance line below.
QWidget* labeledField(QLabel* label, QWidget* field, QLabel* helper = nullptr);
// `widget` (a save button) at the right end of its row.
QWidget* trailingRow(QWidget* widget);

} // namespace dovrenta

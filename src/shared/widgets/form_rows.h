#pragma once

class QLabel;
class QWidget;

namespace dovrenta {

// The rows of an input form.

// A bold label for labeledField.
QLabel* fieldLabel();
// A field with its label above it (the label is the field's buddy) and an
// optional guidance line below.
QWidget* labeledField(QLabel* label, QWidget* field, QLabel* helper = nullptr);
// `widget` (a save button) at the right end of its row.
QWidget* trailingRow(QWidget* widget);

} // namespace dovrenta

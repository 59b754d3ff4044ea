#pragma once

#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace dovrenta {

// The pieces both catalogue screens are made of.
namespace catalogue_widgets {

// A one-line search field with a search icon in front and a clear button.
QLineEdit* searchField();
// The page frame's add-item action, named `objectName`; none in a read-only screen.
QToolButton* addItemAction(bool readOnly, const QString& objectName);
// A card with a centred message; `text` receives its label.
QFrame* messageCard(QLabel*& text);
// The trimmed text, or none when nothing is left (optional form texts).
std::optional<QString> emptyToNull(const QString& text);

} // namespace catalogue_widgets
} // namespace dovrenta

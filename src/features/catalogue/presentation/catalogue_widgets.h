#pragma once

#include "shared/theme/app_icons.h"

#include <QString>

#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class QToolButton;

namespace dovrenta {

class ShellServices;
struct RouteEntry;

// The pieces the catalogue screens and sheets are made of.
namespace catalogue_widgets {

// A one-line search field with a search icon in front and a clear button.
QLineEdit* searchField();
// Whether a catalogue screen only shows the menu: the delivery variants do, and
// every variant does to a member who may not open the item forms.
bool showsMenuOnly(ShellServices& shell, const RouteEntry& entry);
// The page frame's add-item action, named `objectName`; none in a read-only screen.
QToolButton* addItemAction(bool readOnly, const QString& objectName);
// A card with a centred message; `text` receives its label.
QFrame* messageCard(QLabel*& text);
// A sheet's first row: its title (`title` receives the label) and a close
// button with the tooltip `closeText`, which `close` receives.
QHBoxLayout* sheetHeader(QLabel*& title, QPushButton*& close, const QString& closeText);
// A section's title with a smaller subtitle under it (the labels receive
// them) and an optional control at its right end.
QWidget* sectionTitle(QLabel*& title, QLabel*& subtitle, QWidget* trailing = nullptr);
// A caption over `field` that gives it the keyboard with its mnemonic.
QLabel* fieldCaption(QWidget* field);
// A small icon button with a tooltip (also its accessible name).
QToolButton* iconButton(AppIcon icon, const QString& tooltip);
// The trimmed text, or none when nothing is left (optional form texts).
std::optional<QString> emptyToNull(const QString& text);

} // namespace catalogue_widgets
} // namespace dovrenta

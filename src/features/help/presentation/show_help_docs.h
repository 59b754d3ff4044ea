#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace dovrenta {

class ShellServices;

// Opens the help browser for a screen over `from`'s window (the root
// navigator's when `from` is none): from 900 px wide as a dialog at the right
// edge, 24 px in, at most 1040 x 760; narrower as a bottom sheet of 90 % of
// the window's height. The session is opened for the route and title first
// (keeping its selection when restoring). Nothing happens without a window.
void showHelpDocs(ShellServices& shell, QWidget* from, const std::optional<QString>& routeName,
    const std::optional<QString>& title, bool restore = false);

} // namespace dovrenta

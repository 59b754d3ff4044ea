#pragma once

#include <QStringList>

#include <ostream>

class QWidget;

// Test failures show texts as text (a QStringList prints as a list of them).
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace dovrenta::test {

// Lays out what is waiting to be laid out, until the shown widgets stand
// still. A widget just added to a layout is shown from a queued call, and
// showing it lays its parent out once more: a widget measured or painted
// before that is not yet where it will show.
void settleLayouts();

// Scrolls every scroll area that holds `widget` so that it shows with a
// focus ring's margin around it.
void scrollIntoView(QWidget* widget);

// Whether the whole of `widget` shows in its window: it is visible and no
// parent (a scroll area's viewport, a panel, the window) cuts it.
bool showsWhole(const QWidget* widget);

// The texts under `root` that do not fit the space they got: labels (word
// wrapped or not) and buttons with a text. A label that gives up its width on
// purpose (an ignored horizontal size policy, or an ElidedLabel, which cuts
// its text with an ellipsis and keeps it whole in its tooltip) is left out.
QStringList clippedTextsOf(QWidget* root);

// The widgets under `root` that a layout placed over another one that the
// same layout (or one inside it) placed: "A and B", each named by its class and
// its object name, text or accessible name. Widgets that a layout does not
// place (a card laid over a list, a notice over a page) and a widget that a
// grid aligns in a cell it shares (a panel over a map) overlap on purpose and
// are left out.
QStringList overlapsOf(QWidget* root);

// Whether `control`, shown in the active window, looks different with the
// keyboard than without it (as layoutFaults looks at each control); the focus
// is left on it.
bool showsFocus(QWidget* control);

// What a shown screen gets wrong on a desktop, one line per fault: a text
// that does not fit (clippedTextsOf), two laid out widgets that overlap
// (overlapsOf) and a control that takes the keyboard with Tab but looks the
// same with it as without it. `root` must be shown in
// the active window; the focus is put back where it was. A screen test calls
//
//     EXPECT_EQ(test::layoutFaults(screen), QStringList());
QStringList layoutFaults(QWidget* root);

} // namespace dovrenta::test

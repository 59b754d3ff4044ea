#pragma once

class QAbstractButton;
class QFrame;
class QLabel;

namespace dovrenta {

// Shapes and spacing shared by the stylesheet and by widgets that paint or lay
// themselves out. Spacing follows an 8 px grid.
namespace ThemeMetrics {
inline constexpr int spacing = 8;
inline constexpr int cardRadius = 18;
inline constexpr int cardPadding = 16;
inline constexpr int fieldRadius = 14;
inline constexpr int buttonRadius = 14;
inline constexpr int filledButtonHeight = 48;
inline constexpr int outlinedButtonHeight = 46;
inline constexpr int iconBoxRadius = 12;
inline constexpr int iconBoxSize = 44;
inline constexpr int dialogRadius = 20;
} // namespace ThemeMetrics

// The text styles of the theme. A label gets a style with setTextStyle, which
// also makes it show its text as plain text (names and translated texts are
// never markup); the application stylesheet gives every style its size and weight.
enum class TextStyle {
    headline, // 28 px, extra bold: the title of a wide page
    headlineSmall, // 24 px, extra bold: figures on cards
    titleLarge, // 20 px, extra bold: top bar titles
    titleMedium, // 16 px, bold: section and card titles
    titleSmall, // 14 px, bold: list row titles
    bodyLarge, // 16 px
    bodyMedium, // 14 px
    bodySmall, // 12 px
    labelLarge, // 14 px, bold
};

// The colour role of a label's text.
enum class TextTone {
    normal, // on-surface
    variant, // on-surface-variant
    primary, // primary
    error, // error
};

// The button looks of the theme: filled (the main action of a form or dialog),
// tonal, outlined and text buttons, and chips (fully rounded, checkable for
// filters). An unstyled QPushButton looks outlined. Filled, tonal and outlined
// buttons stretch to the width of their row or column.
enum class ButtonStyle { filled, tonal, outlined, text, chip };

void setTextStyle(QLabel* label, TextStyle style, TextTone tone = TextTone::normal);
// A plain-text label in a text style that wraps its words, in the families of
// its text's script first (setFontForText): the text may be a record's name.
QLabel* wrappedLabel(const QString& text, TextStyle style, TextTone tone = TextTone::normal);
void setButtonStyle(QAbstractButton* button, ButtonStyle style);

// Gives a frame the card look of the theme: card colour, 18 px corners, a thin
// outline-variant border.
void setCardStyle(QFrame* frame);

} // namespace dovrenta

#include "shared/theme/theme_style.h"

#include "shared/theme/app_theme.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QStyle>

namespace dovrenta {

namespace {

// Sets a property that the stylesheet selects on and has the style pick it up
// when the widget was already polished.
void setStyleProperty(QWidget* widget, const char* name, const char* value)
{
    if (widget->property(name).toByteArray() == value) {
        return;
    }
    widget->setProperty(name, QByteArray(value));
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

const char* textStyleName(TextStyle style)
{
    switch (style) {
    case TextStyle::headline:
        return "headline";
    case TextStyle::headlineSmall:
        return "headlineSmall";
    case TextStyle::titleLarge:
        return "titleLarge";
    case TextStyle::titleMedium:
        return "titleMedium";
    case TextStyle::titleSmall:
        return "titleSmall";
    case TextStyle::bodyLarge:
        return "bodyLarge";
    case TextStyle::bodyMedium:
        return "bodyMedium";
    case TextStyle::bodySmall:
        return "bodySmall";
    case TextStyle::labelLarge:
        return "labelLarge";
    }
    return "bodyMedium";
}

const char* textToneName(TextTone tone)
{
    switch (tone) {
    case TextTone::normal:
        return "normal";
    case TextTone::variant:
        return "variant";
    case TextTone::primary:
        return "primary";
    case TextTone::error:
        return "error";
    }
    return "normal";
}

const char* buttonStyleName(ButtonStyle style)
{
    switch (style) {
    case ButtonStyle::filled:
        return "filled";
    case ButtonStyle::tonal:
        return "tonal";
    case ButtonStyle::outlined:
        return "outlined";
    case ButtonStyle::text:
        return "text";
    case ButtonStyle::chip:
        return "chip";
    }
    return "outlined";
}

} // namespace

void setTextStyle(QLabel* label, TextStyle style, TextTone tone)
{
    label->setTextFormat(Qt::PlainText);
    setStyleProperty(label, "dvText", textStyleName(style));
    setStyleProperty(label, "dvTone", textToneName(tone));
}

void setButtonStyle(QAbstractButton* button, ButtonStyle style)
{
    setStyleProperty(button, "dvButton", buttonStyleName(style));
    // Filled, tonal and outlined buttons take the width their row gives them.
    const bool stretches
        = style == ButtonStyle::filled || style == ButtonStyle::tonal || style == ButtonStyle::outlined;
    button->setSizePolicy(stretches ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void setCardStyle(QFrame* frame)
{
    setStyleProperty(frame, "dvSurface", "card");
}

QLabel* wrappedLabel(const QString& text, TextStyle style, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style, tone);
    setFontForText(label, text);
    return label;
}

} // namespace dovrenta

#include "features/catalogue/presentation/catalogue_widgets.h"

#include "app/theme/app_icons.h"
#include "app/theme/theme_colors.h"
#include "app/theme/theme_style.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta::catalogue_widgets {

QLineEdit* searchField()
{
    auto* field = new QLineEdit;
    field->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    field->setClearButtonEnabled(true);
    field->setMinimumHeight(44);
    return field;
}

QToolButton* addItemAction(bool readOnly, const QString& objectName)
{
    if (readOnly) {
        return nullptr;
    }
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onSurfaceVariant));
    button->setAutoRaise(true);
    return button;
}

QFrame* messageCard(QLabel*& text)
{
    auto* card = new QFrame;
    setCardStyle(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 28, 20, 28);
    text = new QLabel;
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    setTextStyle(text, TextStyle::bodyMedium, TextTone::variant);
    column->addWidget(text);
    return card;
}

std::optional<QString> emptyToNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace dovrenta::catalogue_widgets

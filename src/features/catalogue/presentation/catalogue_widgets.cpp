/*
 * Builds widgets and layouts in the shared theme style, and answers two questions for callers:
 * whether a route is limited to viewing, and whether a form text holds anything. Nothing is kept
 * between calls. The builders return new objects without a parent, so the caller owns them until a
 * layout or parent widget takes them. Labels are handed back empty, so that a screen can set their
 * translated texts and replace them later.
 */
#include "features/catalogue/presentation/catalogue_widgets.h"

#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/app_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

bool showsMenuOnly(ShellServices& shell, const RouteEntry& entry)
{
    // An entry without a route name equals neither delivery route, so only the permission check
    // decides for it.
    const std::optional<QString> route = entry.routeName();
    return route == RouteNames::deliveryCatalogue || route == RouteNames::deliveryCatalogueCategoryItems
        || !mayOpenRoute(shell.container(), RouteNames::catalogueItemEdit);
}

QToolButton* addItemAction(bool readOnly, const QString& objectName)
{
    // Callers must expect null here and skip connecting the action.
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
    // QLabel guesses the format by default, and a message that happens to look like markup would
    // be rendered as rich text.
    text->setTextFormat(Qt::PlainText);
    setTextStyle(text, TextStyle::bodyMedium, TextTone::variant);
    column->addWidget(text);
    return card;
}

QHBoxLayout* sheetHeader(QLabel*& title, QPushButton*& close, const QString& closeText)
{
    title = new QLabel;
    setTextStyle(title, TextStyle::titleMedium);
    title->setWordWrap(true);
    close = new QPushButton;
    setButtonStyle(close, ButtonStyle::text);
    close->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
    close->setToolTip(plainToolTip(closeText));
    close->setAccessibleName(closeText);
    auto* row = new QHBoxLayout;
    // The stretch gives the title the spare width, which keeps the close button at the right edge
    // and lets a long title wrap.
    row->addWidget(title, 1);
    row->addWidget(close);
    return row;
}

QWidget* sectionTitle(QLabel*& title, QLabel*& subtitle, QWidget* trailing)
{
    auto* box = new QWidget;
    title = new QLabel;
    setTextStyle(title, TextStyle::titleMedium);
    title->setWordWrap(true);
    subtitle = new QLabel;
    setTextStyle(subtitle, TextStyle::bodySmall, TextTone::variant);
    subtitle->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 0);
    row->addLayout(texts, 1);
    if (trailing) {
        // Bottom alignment puts the control level with the subtitle instead of centring it between
        // the two lines.
        row->addWidget(trailing, 0, Qt::AlignBottom);
    }
    return box;
}

QLabel* fieldCaption(QWidget* field)
{
    auto* label = new QLabel;
    setTextStyle(label, TextStyle::labelLarge);
    label->setBuddy(field);
    return label;
}

QToolButton* iconButton(AppIcon icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSurfaceVariant));
    button->setAutoRaise(true);
    button->setToolTip(plainToolTip(tooltip));
    button->setAccessibleName(tooltip);
    return button;
}

std::optional<QString> emptyToNull(const QString& text)
{
    // Only the ends are trimmed: "  " gives none, while " no  onion " gives "no  onion" with its
    // inner spaces kept.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace dovrenta::catalogue_widgets

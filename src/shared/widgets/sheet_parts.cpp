/*
 * Builds the top row of a sheet and the captioned input fields. The header runs from a leading
 * slot through the stretching title column to an action slot and a close button; both slots start
 * empty. A click on close hands the header itself to ModalBottomSheet, so the header keeps no
 * pointer to what holds it.
 */
#include "shared/widgets/sheet_parts.h"

#include "core/localization/app_translations.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/modal_bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

SheetHeader::SheetHeader(const AppTranslations& texts, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    leading_ = new QHBoxLayout;
    row->addLayout(leading_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new QLabel;
    title_->setWordWrap(true);
    setTextStyle(title_, TextStyle::titleLarge);
    showRecordText(title_, title);
    titles->addWidget(title_);
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("sheetSubtitle"));
    subtitle_->setWordWrap(true);
    // Stays hidden until setSubtitle gets a text, so a header without one leaves no gap under the
    // title.
    subtitle_->hide();
    setTextStyle(subtitle_, TextStyle::bodySmall, TextTone::variant);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    actions_ = new QHBoxLayout;
    row->addLayout(actions_);
    close_ = new QPushButton;
    close_->setObjectName(QStringLiteral("sheetClose"));
    setButtonStyle(close_, ButtonStyle::text);
    close_->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
    close_->setToolTip(plainToolTip(texts.t("common.close", "Close")));
    // The button has only an icon, so screen readers need this name; it reads the tooltip back and
    // must follow setToolTip.
    close_->setAccessibleName(close_->toolTip());
    connect(close_, &QPushButton::clicked, this, [this] { ModalBottomSheet::dismissHolder(this); });
    row->addWidget(close_);
}

void SheetHeader::setTitle(const QString& title)
{
    showRecordText(title_, title);
}

void SheetHeader::setSubtitle(const QString& text)
{
    showRecordText(subtitle_, text);
    subtitle_->setVisible(!text.isEmpty());
}

// The returned widget has no parent, so the caller must place or own it. Its layout makes `input`
// a child, which is then deleted with it.
QWidget* captionedField(const QString& caption, QWidget* input)
{
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::labelLarge, TextTone::variant);
    // With a buddy set, an ampersand in the caption marks a shortcut key that moves the focus to
    // `input`.
    label->setBuddy(input);
    input->setAccessibleName(caption);
    column->addWidget(label);
    column->addWidget(input);
    return field;
}

} // namespace dovrenta

#include "moc_sheet_parts.cpp"

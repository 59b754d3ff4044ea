/*
 * Shows one portion draft and turns the user's input into signals, storing no draft data of its
 * own beyond the id it was made with. Data comes in through showDraft() and goes out through the
 * signals; whoever listens is expected to update the draft. The signals hang on textEdited and
 * clicked, which Qt emits for user actions and not for setText() or setChecked(), so showing a
 * draft does not come back as an edit. Captions and placeholders stay blank until retranslate() is
 * called.
 */
#include "features/catalogue/presentation/portion_draft_tile.h"

#include "core/localization/app_translations.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace dovrenta {

namespace {

// setText() moves the cursor to the end and drops the selection and undo history, so a draft shown
// again after a keystroke must not write the same text back.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

} // namespace

PortionDraftTile::PortionDraftTile(const QString& localId, QWidget* parent)
    : QFrame(parent)
    , localId_(localId)
    , name_(new QLineEdit)
    , price_(new QLineEdit)
    , default_(new QCheckBox)
    , active_(new QCheckBox)
    , remove_(catalogue_widgets::iconButton(AppIcon::trash, QString()))
{
    setObjectName(QStringLiteral("portionTile"));
    setCardStyle(this);
    name_->setObjectName(QStringLiteral("portionName"));
    price_->setObjectName(QStringLiteral("portionPrice"));
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    default_->setObjectName(QStringLiteral("portionDefault"));
    active_->setObjectName(QStringLiteral("portionActive"));
    remove_->setObjectName(QStringLiteral("portionRemove"));
    remove_->setIcon(AppIcons::icon(AppIcon::trash, &ThemeColors::error));
    nameLabel_ = catalogue_widgets::fieldCaption(name_);
    priceLabel_ = catalogue_widgets::fieldCaption(price_);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(4);
    fields->addWidget(nameLabel_, 0, 0);
    fields->addWidget(priceLabel_, 0, 1);
    fields->addWidget(name_, 1, 0);
    fields->addWidget(price_, 1, 1);
    fields->setColumnStretch(0, 3);
    fields->setColumnStretch(1, 2);
    auto* flags = new QHBoxLayout;
    flags->setSpacing(16);
    flags->addWidget(default_);
    flags->addWidget(active_);
    flags->addStretch(1);
    flags->addWidget(remove_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(8);
    column->addLayout(fields);
    column->addLayout(flags);
    // Qt orders tabs only between widgets of one window, so this comes after the layouts have made
    // the fields children of the tile.
    setTabOrder(name_, price_);
    setTabOrder(price_, default_);
    setTabOrder(default_, active_);
    setTabOrder(active_, remove_);

    connect(name_, &QLineEdit::textEdited, this, &PortionDraftTile::nameEdited);
    connect(name_, &QLineEdit::returnPressed, price_, qOverload<>(&QWidget::setFocus));
    // Typing the 5 of "12.345" puts "12.34" back in the field and reports that. The signal goes
    // out even when the cut undoes the keystroke.
    connect(price_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString cut = cutPriceText(text);
        if (cut != text) {
            const QSignalBlocker quiet(price_);
            price_->setText(cut);
        }
        Q_EMIT priceEdited(cut);
    });
    // Only ticking is reported: a default moves by choosing another portion, not by clearing this
    // one.
    connect(default_, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) {
            Q_EMIT madeDefault();
        }
    });
    connect(active_, &QCheckBox::clicked, this, &PortionDraftTile::activeToggled);
    connect(remove_, &QToolButton::clicked, this, &PortionDraftTile::removeClicked);
}

void PortionDraftTile::retranslate(const AppTranslations& texts)
{
    nameLabel_->setText(texts.t("catalogue.portion.name", "Portion name"));
    priceLabel_->setText(texts.t("catalogue.portion.price", "Price"));
    name_->setPlaceholderText(texts.t("catalogue.portion.name_placeholder", "Full"));
    price_->setPlaceholderText(texts.t("catalogue.price.placeholder", "Rs 0.00"));
    default_->setText(texts.t("common.default", "Default"));
    active_->setText(texts.t("common.active", "Active"));
    remove_->setToolTip(plainToolTip(texts.t("catalogue.portion.remove", "Remove portion")));
    // The button is given no text here, so screen readers get the tooltip's wording.
    remove_->setAccessibleName(remove_->toolTip());
}

void PortionDraftTile::showDraft(const PortionDraft& draft, bool canRemove)
{
    showText(name_, draft.name);
    showText(price_, draft.price);
    default_->setChecked(draft.isDefault);
    // The current default cannot be unticked and an inactive portion cannot be made the default.
    default_->setEnabled(!draft.isDefault && draft.isActive);
    active_->setChecked(draft.isActive);
    remove_->setEnabled(canRemove);
}

} // namespace dovrenta

#include "moc_portion_draft_tile.cpp"

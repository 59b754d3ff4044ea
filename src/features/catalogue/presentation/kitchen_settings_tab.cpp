/*
 * Shows the kitchens as a list of cards and opens the editor for a new or an existing one. Values
 * of catalogueSettingsProvider pass through showSettings() to stack_, which hands back the data to
 * draw, or null. redraw() then builds the cards anew from data_. When the editor answers true,
 * refresh() invalidates the provider, and the new list comes back along the same path.
 */
#include "features/catalogue/presentation/kitchen_settings_tab.h"

#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "features/catalogue/presentation/kitchen_editor_sheet.h"
#include "features/catalogue/presentation/kitchen_settings_texts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

// content_ is declared before stack_ and so exists when stack_ is given it. The stack also gets
// refresh() as its callback.
KitchenSettingsTab::KitchenSettingsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , content_(new QWidget)
    , stack_(new SettingsDataStack(content_, [this] { refresh(); }))
    , add_(catalogue_widgets::iconButton(AppIcon::add, QString()))
    , rows_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("kitchenSettingsTab"));
    add_->setObjectName(QStringLiteral("kitchenAdd"));
    rows_->setSpacing(8);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(rows_);
    column->addStretch(1);
    // The settings screen's header above names the tab: no title of its own.
    QLabel* title = nullptr;
    // sectionTitle() sets title and subtitle_, so it must run before retranslate() writes to
    // subtitle_.
    body()->addWidget(catalogue_widgets::sectionTitle(title, subtitle_, add_));
    title->hide();
    body()->addSpacing(12);
    body()->addWidget(stack_);
    body()->addStretch(1);
    connect(add_, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    bind(catalogueSettingsProvider,
        [this](const AsyncValue<CatalogueSettingsData>& settings) { showSettings(settings); });
    retranslate();
}

void KitchenSettingsTab::refresh()
{
    container().invalidate(catalogueSettingsProvider);
}

void KitchenSettingsTab::retranslate()
{
    const AppTranslations texts = this->texts();
    subtitle_->setText(texts.t(
        "settings.kitchens.subtitle", "Route catalogue items and configure each kitchen printer policy."));
    add_->setToolTip(plainToolTip(texts.t("settings.kitchens.add", "Add kitchen")));
    add_->setAccessibleName(add_->toolTip());
    stack_->retranslate(texts);
    // The cards hold text translated when they were built, so a change of language rebuilds them.
    redraw();
}

void KitchenSettingsTab::showSettings(const AsyncValue<CatalogueSettingsData>& settings)
{
    // data_ points into stack_ and is replaced with each new value, so redraw() follows at once
    // and no card is drawn from the earlier pointer.
    data_ = stack_->follow(texts(), settings);
    redraw();
}

void KitchenSettingsTab::redraw()
{
    clearSettingsCards(rows_, cards_);
    // The chip belonged to a card that has just been cleared, so the pointer is dropped with it.
    defaultChip_ = nullptr;
    // A kitchen is added to the list as loaded: not while it failed to load.
    add_->setEnabled(data_ != nullptr);
    if (!data_) {
        return;
    }
    const AppTranslations texts = this->texts();
    const QString edit = texts.t("settings.kitchens.edit", "Edit kitchen");
    for (const ManagedKitchen& kitchen : data_->kitchens) {
        // Every card keeps the chip's room, so that the cards line up.
        auto* chip = new QLabel(texts.t("common.default", "Default"));
        setTextStyle(chip, TextStyle::labelLarge, TextTone::primary);
        QSizePolicy keepRoom = chip->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        chip->setSizePolicy(keepRoom);
        if (!kitchen.isDefault) {
            chip->hide(); // before it has a parent: showing it now would make it a window
        }
        // If more than one kitchen is marked default, each shows its chip, but just the first is
        // named and returned by defaultChip().
        if (kitchen.isDefault && !defaultChip_) {
            chip->setObjectName(QStringLiteral("kitchenDefaultChip"));
            defaultChip_ = chip;
        }
        // An inactive kitchen and one that takes no orders both get the lock icon; the subtitle
        // tells only whether orders are accepted.
        const bool working = kitchen.isActive && kitchen.isAcceptingOrders;
        const SettingsCard card = addSettingsCard(rows_, working ? AppIcon::kitchen : AppIcon::lock,
            kitchen.label, kitchen_texts::cardSubtitle(texts, kitchen), edit, false, chip);
        // The kitchen is captured by value, because the list behind data_ can be replaced while
        // the card still waits for a click.
        connect(card.edit, &QToolButton::clicked, this, [this, kitchen] { openEditor(kitchen); });
        cards_.append(card);
    }
}

void KitchenSettingsTab::openEditor(const std::optional<ManagedKitchen>& kitchen)
{
    const AppTranslations texts = this->texts();
    ProviderContainer* container = &this->container();
    run(
        dialogs().sheet<bool>(this,
            [container, texts, kitchen](SheetAnswer<bool> answer) -> QWidget* {
                // The form is placed in a scroll area that fits it to the sheet's width, so a form
                // taller than the sheet scrolls up and down but not sideways.
                auto* scroll = new QScrollArea;
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->setWidget(new KitchenEditorSheet(*container, texts, kitchen, std::move(answer)));
                return scroll;
            },
            { .heightFraction = 0.9, .fixedHeight = true }),
        [this](const std::optional<bool>& saved) {
            // Close answers false and a dismissed sheet gives no value; both count as not saved
            // and fetch nothing.
            if (saved.value_or(false)) {
                refresh();
            }
        },
        logFailure("Editing a kitchen"));
}

} // namespace dovrenta

#include "moc_kitchen_settings_tab.cpp"

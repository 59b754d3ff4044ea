/*
 * Shows the categories and their kitchens beside the subcategories of the chosen category, and
 * opens the editors for both. Settings from the bound provider reach showSettings, which stores
 * the pointer that stack_ returns and rebuilds the cards. Drawing runs in a chain: redraw fills
 * the category cards, then redrawSubcategories the other pane, then layOutPanes decides what is
 * visible. A choice enters the chain at the second step and a resize at the third. A saved editor
 * invalidates the provider, so the change comes back along the same path instead of being patched
 * into the cards.
 */
#include "features/catalogue/presentation/catalogue_settings_tab.h"

#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "features/catalogue/presentation/category_routing.h"
#include "features/catalogue/presentation/routing_form_sheet.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The label has no parent yet; the constructor gives it one by adding it to a layout.
QLabel* centredLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium, TextTone::variant);
    return label;
}

} // namespace

// The initialisers run in the order the class declares its members, so content_ must stay declared
// ahead of stack_, which takes it as an argument.
CatalogueSettingsTab::CatalogueSettingsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , content_(new QWidget)
    , stack_(new SettingsDataStack(content_, [this] { refresh(); }))
    , categoryPane_(new QWidget)
    , addCategory_(catalogue_widgets::iconButton(AppIcon::add, QString()))
    , categoryRows_(new QVBoxLayout)
    , divider_(new QFrame)
    , subcategoryPane_(new QWidget)
    , back_(catalogue_widgets::iconButton(AppIcon::arrowBack, QString()))
    , categoryName_(new QLabel)
    , addSubcategory_(catalogue_widgets::iconButton(AppIcon::add, QString()))
    , noSubcategories_(centredLabel(QStringLiteral("routingNoSubcategories")))
    , subcategoryRows_(new QVBoxLayout)
    , selectHint_(centredLabel(QStringLiteral("routingSelectHint")))
{
    setObjectName(QStringLiteral("categorySettingsTab"));
    addCategory_->setObjectName(QStringLiteral("routingAddCategory"));
    addSubcategory_->setObjectName(QStringLiteral("routingAddSubcategory"));
    back_->setObjectName(QStringLiteral("routingBack"));
    categoryRows_->setSpacing(8);
    subcategoryRows_->setSpacing(8);

    // The settings screen's header above names the tab: no title of its own.
    QLabel* categoriesTitle = nullptr;
    // The call fills categoriesTitle and categoriesHint_. The hint has no value before this, so it
    // must come ahead of retranslate(), which sets its text.
    QWidget* categoriesHeader
        = catalogue_widgets::sectionTitle(categoriesTitle, categoriesHint_, addCategory_);
    categoriesTitle->hide();
    auto* categoryColumn = new QVBoxLayout(categoryPane_);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->setSpacing(12);
    categoryColumn->addWidget(categoriesHeader);
    categoryColumn->addLayout(categoryRows_);
    categoryColumn->addStretch(1);

    setTextStyle(categoryName_, TextStyle::titleMedium);
    categoryName_->setWordWrap(true);
    subcategoriesHint_ = new QLabel;
    setTextStyle(subcategoriesHint_, TextStyle::bodySmall, TextTone::variant);
    subcategoriesHint_->setWordWrap(true);
    auto* subcategoryHeader = new QHBoxLayout;
    subcategoryHeader->addWidget(back_);
    subcategoryHeader->addWidget(categoryName_, 1);
    subcategoryHeader->addWidget(addSubcategory_);
    auto* subcategoryColumn = new QVBoxLayout(subcategoryPane_);
    subcategoryColumn->setContentsMargins(0, 8, 0, 0);
    subcategoryColumn->setSpacing(12);
    subcategoryColumn->addLayout(subcategoryHeader);
    subcategoryColumn->addWidget(subcategoriesHint_);
    subcategoryColumn->addWidget(noSubcategories_);
    subcategoryColumn->addLayout(subcategoryRows_);
    subcategoryColumn->addStretch(1);

    // The member is declared as a plain QWidget, but the initialiser creates a QFrame, so the cast
    // holds as long as that stays so.
    auto* divider = static_cast<QFrame*>(divider_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    auto* panes = new QHBoxLayout(content_);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(20);
    // Both panes and the hint share stretch 1 and hidden widgets take no room in the layout, so
    // the hint fills the same half that the subcategories would, and a lone pane gets the full
    // width.
    panes->addWidget(categoryPane_, 1);
    panes->addWidget(divider_);
    panes->addWidget(subcategoryPane_, 1);
    panes->addWidget(selectHint_, 1);

    body()->addWidget(stack_);
    body()->addStretch(1);

    // A null category asks the editor for a new one.
    connect(addCategory_, &QToolButton::clicked, this, [this] { editCategory(nullptr); });
    connect(addSubcategory_, &QToolButton::clicked, this, [this] {
        // The choice is looked up at click time, since selectedId_ may be empty or name a category
        // that is no longer in the data.
        if (const ManagedCatalogCategory* category = data_ ? routingCategory(*data_, selectedId_) : nullptr) {
            editSubcategory(*category, nullptr);
        }
    });
    connect(back_, &QToolButton::clicked, this, [this] { select(std::nullopt); });
    bind(catalogueSettingsProvider,
        [this](const AsyncValue<CatalogueSettingsData>& settings) { showSettings(settings); });
    // Runs last because it writes to the labels and buttons set up above and ends in a full
    // redraw, which also sets the first visibility of the panes, even with no data.
    retranslate();
}

void CatalogueSettingsTab::refresh()
{
    // The binding made in the constructor delivers the new state to showSettings; selectedId_ is
    // not touched on the way.
    container().invalidate(catalogueSettingsProvider);
}

void CatalogueSettingsTab::retranslate()
{
    stack_->retranslate(this->texts());
    const AppTranslations texts = this->texts();
    categoriesHint_->setText(texts.t(
        "settings.routing.categories_hint", "Choose the default preparation kitchen for every category."));
    addCategory_->setToolTip(plainToolTip(texts.t("settings.routing.add_category", "Add category")));
    addCategory_->setAccessibleName(addCategory_->toolTip());
    addSubcategory_->setToolTip(plainToolTip(texts.t("settings.routing.add_subcategory", "Add subcategory")));
    addSubcategory_->setAccessibleName(addSubcategory_->toolTip());
    back_->setAccessibleName(texts.t("common.back", "Back"));
    subcategoriesHint_->setText(texts.t("settings.routing.subcategories_hint",
        "Subcategories inherit the category kitchen unless an override is selected."));
    noSubcategories_->setText(texts.t("settings.routing.no_subcategories", "No subcategories"));
    selectHint_->setText(texts.t("settings.routing.select_category", "Select a category"));
    // The cards take their kitchen texts and tooltips from the translations while they are built,
    // so a change of language has to rebuild them.
    redraw();
}

void CatalogueSettingsTab::showSettings(const AsyncValue<CatalogueSettingsData>& settings)
{
    // The pointer belongs to stack_ and may change or become null with each state, so nothing
    // built from the earlier data may hold on to its elements.
    data_ = stack_->follow(texts(), settings);
    redraw();
}

void CatalogueSettingsTab::redraw()
{
    clearSettingsCards(categoryRows_, categoryCards_);
    if (data_) {
        const AppTranslations texts = this->texts();
        addCategory_->setEnabled(!data_->kitchens.isEmpty());
        for (const ManagedCatalogCategory& category : data_->categories) {
            const SettingsCard card = addSettingsCard(categoryRows_, AppIcon::restaurantMenu, category.name,
                routingKitchenText(texts, *data_, category.kitchenId),
                texts.t("settings.routing.edit_category", "Edit category"), true);
            card.tile->setCheckable(true);
            // The handlers keep a copy of the id, not the category reference, because the data may
            // have been replaced by the time of the click; the edit handler looks the category up
            // again and does nothing if it is gone.
            const QString id = category.id;
            connect(card.tile, &ChoiceTile::clicked, this, [this, id] { select(id); });
            connect(card.edit, &QToolButton::clicked, this, [this, id] {
                if (const ManagedCatalogCategory* edited = data_ ? routingCategory(*data_, id) : nullptr) {
                    editCategory(edited);
                }
            });
            // Appending in data order keeps card i in step with categories[i], which
            // redrawSubcategories relies on.
            categoryCards_.append(card);
        }
    }
    redrawSubcategories();
}

// Rebuilds only the subcategory side and the check marks. Without a valid choice the old rows are
// still cleared, and layOutPanes hides the pane, so its stale heading is not seen.
void CatalogueSettingsTab::redrawSubcategories()
{
    clearSettingsCards(subcategoryRows_, subcategoryCards_);
    const ManagedCatalogCategory* selected = data_ ? routingCategory(*data_, selectedId_) : nullptr;
    for (qsizetype index = 0; data_ && index < categoryCards_.size(); ++index) {
        // Sets the mark on every category card, so the earlier choice loses its mark, and with
        // nothing selected all of them do.
        categoryCards_[index].tile->setChecked(selected && data_->categories[index].id == selected->id);
    }
    if (selected) {
        const AppTranslations texts = this->texts();
        showRecordText(categoryName_, selected->name);
        noSubcategories_->setVisible(selected->subcategories.isEmpty());
        for (const ManagedCatalogSubcategory& subcategory : selected->subcategories) {
            const SettingsCard card = addSettingsCard(subcategoryRows_, AppIcon::menuBook, subcategory.name,
                routingSubcategoryKitchenText(texts, *data_, *selected, subcategory), QString(), false);
            const QString id = subcategory.id;
            connect(card.edit, &QToolButton::clicked, this, [this, id] {
                // Both levels are searched afresh: the category may have gone or the subcategory
                // may have left it, and in either case the click has no effect.
                const ManagedCatalogCategory* category
                    = data_ ? routingCategory(*data_, selectedId_) : nullptr;
                if (!category) {
                    return;
                }
                for (const ManagedCatalogSubcategory& edited : category->subcategories) {
                    if (edited.id == id) {
                        editSubcategory(*category, &edited);
                        return;
                    }
                }
            });
            subcategoryCards_.append(card);
        }
    }
    layOutPanes();
}

// Derives visibility from the width and the choice alone. At 699 px with a category chosen, only
// its subcategories and the back button show; without a choice, only the categories. At 700 px the
// categories and divider stay, next to the subcategories or the hint. An id missing from the data
// counts as no choice, so a narrow tab falls back to the categories.
void CatalogueSettingsTab::layOutPanes()
{
    const bool selected = data_ && routingCategory(*data_, selectedId_);
    const bool twoPanes = width() >= twoPaneWidth;
    categoryPane_->setVisible(twoPanes || !selected);
    divider_->setVisible(twoPanes);
    subcategoryPane_->setVisible(selected);
    selectHint_->setVisible(twoPanes && !selected);
    back_->setVisible(!twoPanes);
}

void CatalogueSettingsTab::resizeEvent(QResizeEvent* event)
{
    AppScreen::resizeEvent(event);
    layOutPanes();
}

// Leaves the category cards in place, so the tile whose click led here is not removed while it is
// still signalling.
void CatalogueSettingsTab::select(const std::optional<QString>& id)
{
    selectedId_ = id;
    redrawSubcategories();
    if (!id) {
        addCategory_->setFocus();
    } else if (!back_->isHidden()) {
        // isHidden() reads the button's own flag, which layOutPanes has just set from the width.
        // In the narrow layout the clicked tile has disappeared, so focus moves to the back
        // button; with two panes it stays where it was.
        back_->setFocus();
    }
}

// Dereferences data_, so the settings must be loaded when this is called.
void CatalogueSettingsTab::editCategory(const ManagedCatalogCategory* category)
{
    openEditor(RoutingEditorState::forCategory(*data_, category));
}

void CatalogueSettingsTab::editSubcategory(
    const ManagedCatalogCategory& category, const ManagedCatalogSubcategory* subcategory)
{
    openEditor(RoutingEditorState::forSubcategory(texts(), *data_, category, subcategory));
}

void CatalogueSettingsTab::openEditor(RoutingEditorState editor)
{
    const AppTranslations texts = this->texts();
    const auto repository = container().read(catalogueSettingsRepositoryProvider);
    run(
        dialogs().sheet<bool>(this,
            [texts, editor, repository](SheetAnswer<bool> answer) {
                return new RoutingFormSheet(texts, editor, repository, std::move(answer));
            }),
        [this](const std::optional<bool>& saved) {
            // A sheet closed without an answer gives an empty optional, which counts as not saved
            // and causes no new fetch.
            if (saved.value_or(false)) {
                refresh();
            }
        },
        logFailure("Editing the category routing"));
}

} // namespace dovrenta

#include "moc_catalogue_settings_tab.cpp"

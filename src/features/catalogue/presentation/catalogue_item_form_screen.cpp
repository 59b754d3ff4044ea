/*
 * Runs the form that adds a catalogue item or edits a stored one. state_ holds the draft: signals
 * from the fields write into it, and redraw() copies it back to the widgets, except for name and
 * description, which showItem fills once. The bound providers deliver the categories, the settings
 * with the subcategories and, for an edit, the stored item, each through its own show method.
 * redraw() then decides between the form, the card that leads to creating a category, and the
 * message about a missing item. save() validates state_ before its draft goes to the repository.
 */
#include "features/catalogue/presentation/catalogue_item_form_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/utils/detached.h"
#include "core/utils/form_validators.h"
#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_texts.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "features/catalogue/presentation/item_image_section.h"
#include "features/catalogue/presentation/portion_draft_tile.h"
#include "shared/media/image_picker.h"
#include "shared/media/picture_files.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The route's name decides whether this is an edit; on another route the screen adds a new item
// and there is no id.
std::optional<QString> itemIdOf(const RouteEntry& entry)
{
    if (entry.routeName() != RouteNames::catalogueItemEdit) {
        return std::nullopt;
    }
    return entry.pathParameters.value(QStringLiteral("itemId"));
}

// A missing, empty or blank categoryId in the address counts as no preset.
std::optional<QString> presetCategoryOf(const RouteEntry& entry)
{
    const QString id = entry.location.query.value(QStringLiteral("categoryId")).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// setText moves the cursor to the end, so writing an equal text again would make it jump while the
// user types. The blocker keeps the field from announcing a change made by code.
void showTextQuietly(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

// The coroutine goes on after the screen is gone. It takes the shared pointers by value, so its
// frame keeps the repository and the folder alive until it ends.
QCoro::Task<> removeUnusedPictures(
    std::shared_ptr<CatalogueRepository> repository, std::shared_ptr<PhotoFolder> folder)
{
    // The time is taken before the paths are read, so a picture copied in during the read is later
    // than `before` and can be told from the older ones.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto reading = repository->localImagePaths();
    QSet<QString> used = co_await std::move(reading);
    auto removing = folder->removeUnused(std::move(used), before);
    co_await std::move(removing);
}

} // namespace

// Works in a fixed order: configure the widgets, lay them out, connect the signals, bind the
// providers, and set the texts last. Most widgets are created without a parent and get one from
// the layout they join.
CatalogueItemFormScreen::CatalogueItemFormScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = itemIdOf(entry) ? QStringLiteral("Edit Item") : QStringLiteral("Add Item"),
            .showBack = true },
        parent)
    , state_(itemIdOf(entry), presetCategoryOf(entry))
    , form_(new QWidget)
    , noCategory_(new SurfaceCard)
    , noCategoryText_(new QLabel)
    , missing_(new QLabel)
    , createCategory_(new QPushButton)
    , category_(new QComboBox)
    , subcategory_(new QComboBox)
    , name_(new QLineEdit)
    , description_(new QPlainTextEdit)
    , image_(new ItemImageSection(scope().read(catalogImageCacheProvider)))
    , basePrice_(new QLineEdit)
    , addPortion_(catalogue_widgets::iconButton(AppIcon::add, QString()))
    , portionsColumn_(new QVBoxLayout)
    , foodTypes_(new QButtonGroup(this))
    , ingredient_(new QLineEdit)
    , chips_(new QWidget)
    , available_(new QCheckBox)
    , save_(new QPushButton)
{
    // Without any category: only the way to the category form.
    createCategory_->setObjectName(QStringLiteral("itemCreateCategory"));
    setButtonStyle(createCategory_, ButtonStyle::tonal);
    createCategory_->setIcon(AppIcons::icon(AppIcon::restaurantMenu, &ThemeColors::primary));
    noCategoryText_->setWordWrap(true);
    setTextStyle(noCategoryText_, TextStyle::bodyMedium, TextTone::variant);
    noCategory_->contentLayout()->addWidget(createCategory_, 0, Qt::AlignLeft);
    noCategory_->contentLayout()->addWidget(noCategoryText_);
    connect(createCategory_, &QPushButton::clicked, this,
        [this] { router().go(RouteNames::catalogueCategoryCreate); });

    category_->setObjectName(QStringLiteral("itemCategory"));
    subcategory_->setObjectName(QStringLiteral("itemSubcategory"));
    name_->setObjectName(QStringLiteral("itemName"));
    description_->setObjectName(QStringLiteral("itemDescription"));
    // Tab moves to the next field instead of inserting a tab character into the description.
    description_->setTabChangesFocus(true);
    // The height follows the font, from two lines to four plus 16 pixels: a line spacing of 18
    // gives 52 to 88.
    const int line = description_->fontMetrics().lineSpacing();
    description_->setMinimumHeight(2 * line + 16);
    description_->setMaximumHeight(4 * line + 16);
    basePrice_->setObjectName(QStringLiteral("itemBasePrice"));
    basePrice_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addPortion_->setObjectName(QStringLiteral("itemAddPortion"));
    addPortion_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::primary));
    ingredient_->setObjectName(QStringLiteral("itemIngredient"));
    // The layout installs itself on chips_; redrawIngredients gets it back through
    // chips_->layout().
    new FlowLayout(chips_);
    chips_->setObjectName(QStringLiteral("itemIngredientChips"));
    available_->setObjectName(QStringLiteral("itemAvailable"));
    save_->setObjectName(QStringLiteral("itemSave"));
    setButtonStyle(save_, ButtonStyle::filled);
    // The captions have no text yet; retranslate() writes it, so they must all exist before it
    // runs.
    categoryLabel_ = catalogue_widgets::fieldCaption(category_);
    subcategoryLabel_ = catalogue_widgets::fieldCaption(subcategory_);
    nameLabel_ = catalogue_widgets::fieldCaption(name_);
    descriptionLabel_ = catalogue_widgets::fieldCaption(description_);
    basePriceLabel_ = catalogue_widgets::fieldCaption(basePrice_);
    ingredientLabel_ = catalogue_widgets::fieldCaption(ingredient_);

    auto* foodTypeGrid = new QGridLayout;
    foodTypeLabel_ = new QLabel;
    setTextStyle(foodTypeLabel_, TextStyle::labelLarge);
    for (const FoodType type : allFoodTypes) {
        auto* button = new QRadioButton;
        // The button's id is the enumerator's int value, so clicks and lookups convert directly.
        // The value also sets the place in the grid: 3 lands in row 1, column 1.
        foodTypes_->addButton(button, int(type));
        const int index = int(type);
        foodTypeGrid->addWidget(button, index / 2, index % 2);
    }
    foodTypeLabel_->setBuddy(foodTypes_->button(int(FoodType::veg)));

    QWidget* portionsHeader = catalogue_widgets::sectionTitle(portionsTitle_, portionsSubtitle_, addPortion_);
    QWidget* ingredientsHeader = catalogue_widgets::sectionTitle(ingredientsTitle_, ingredientsSubtitle_);
    portionsColumn_->setSpacing(10);

    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const auto addField = [column](QLabel* label, QWidget* field) {
        column->addWidget(label);
        column->addWidget(field);
        column->addSpacing(8);
    };
    addField(categoryLabel_, category_);
    addField(subcategoryLabel_, subcategory_);
    addField(nameLabel_, name_);
    addField(descriptionLabel_, description_);
    column->addWidget(image_);
    column->addSpacing(8);
    addField(basePriceLabel_, basePrice_);
    column->addWidget(portionsHeader);
    column->addLayout(portionsColumn_);
    column->addSpacing(8);
    column->addWidget(foodTypeLabel_);
    column->addLayout(foodTypeGrid);
    column->addSpacing(8);
    column->addWidget(ingredientsHeader);
    addField(ingredientLabel_, ingredient_);
    column->addWidget(chips_);
    column->addWidget(available_);
    column->addSpacing(12);
    column->addWidget(save_);

    missing_->setObjectName(QStringLiteral("itemMissing"));
    missing_->setWordWrap(true);
    setTextStyle(missing_, TextStyle::bodyLarge, TextTone::variant);
    missing_->hide();

    // The three blocks are in the page together, and redraw() makes exactly one of them visible.
    QVBoxLayout* page = body();
    page->addWidget(noCategory_);
    page->addWidget(missing_);
    page->addWidget(form_);
    page->addStretch(1);
    setTabOrder(category_, subcategory_);
    setTabOrder(subcategory_, name_);
    setTabOrder(name_, description_);

    // activated is sent for the user's choice and not for setCurrentIndex, so rebuilding the box
    // does not come back here. The redraw is needed because the subcategories depend on the
    // category.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        state_.selectCategory(category_->itemData(index).toString());
        redraw();
    });
    connect(subcategory_, &QComboBox::activated, this, [this](int index) {
        // The "No subcategory" entry carries an empty id, which is stored as none.
        const QString id = subcategory_->itemData(index).toString();
        state_.selectSubcategory(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.name = text; });
    connect(name_, &QLineEdit::returnPressed, description_, qOverload<>(&QWidget::setFocus));
    // QPlainTextEdit has no signal for the user's edits alone, so this also runs when showItem
    // sets the text, and then writes the shown text back into state_.
    connect(description_, &QPlainTextEdit::textChanged, this,
        [this] { state_.description = description_->toPlainText(); });
    connect(image_, &ItemImageSection::actionsRequested, this, &CatalogueItemFormScreen::openImageActions);
    connect(image_, &ItemImageSection::removeRequested, this, [this] {
        state_.removeImage();
        redraw();
    });
    // The portions are redrawn with the price because the state may carry the base price over to
    // them; the other fields are not affected.
    connect(basePrice_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.setBasePrice(text);
        redrawPortions();
    });
    connect(addPortion_, &QToolButton::clicked, this, [this] {
        state_.addPortion();
        // The redraw builds the tile for the new draft. Before it, tiles_.back() would still be
        // the previous last tile, or there might be none.
        redraw();
        tiles_.back()->nameField()->setFocus();
    });
    connect(foodTypes_, &QButtonGroup::idClicked, this, [this](int id) { state_.foodType = FoodType(id); });
    // The state decides what stays in the field after the typed text has been examined, and it may
    // have taken tags out of it, so the chips are compared again.
    connect(ingredient_, &QLineEdit::textEdited, this, [this](const QString& text) {
        showTextQuietly(ingredient_, state_.ingredientTextChanged(text));
        redrawIngredients();
    });
    connect(ingredient_, &QLineEdit::returnPressed, this, [this] {
        state_.addIngredients({ ingredient_->text() });
        ingredient_->clear();
        redrawIngredients();
    });
    connect(available_, &QCheckBox::clicked, this, [this](bool on) { state_.isAvailable = on; });
    connect(save_, &QPushButton::clicked, this, &CatalogueItemFormScreen::save);
    // The save button's text and its enabled state both depend on isBusy(). retranslate() sets the
    // text and ends in redraw(), which sets the other.
    connect(this, &AppScreen::busyChanged, this, &CatalogueItemFormScreen::retranslate);

    // The bindings come after the widgets are built and connected, because the callbacks redraw
    // the whole form.
    bind(catalogueSectionsProvider,
        [this](const AsyncValue<QList<CatalogSection>>& sections) { showSections(sections); });
    bind(catalogueSettingsProvider,
        [this](const AsyncValue<CatalogueSettingsData>& settings) { showSettings(settings); });
    // A new item has no id, so nothing is bound for it and showItem never runs.
    if (const std::optional<QString>& id = state_.itemId()) {
        bind(catalogItemProvider(*id),
            [this](const AsyncValue<std::optional<CatalogItem>>& stored) { showItem(stored); });
    }
    // Sets the first texts and, through redraw(), the first visible block, even if no provider has
    // delivered a value yet.
    retranslate();
}

// Detached because the work outlasts the screen. The repository and the folder are read here while
// the scope can still be used, and the task holds no pointer to the screen.
CatalogueItemFormScreen::~CatalogueItemFormScreen()
{
    // The copies that no item uses now, a picture picked here and not saved
    // among them, go; the folder keeps only what the menu shows.
    detached(removeUnusedPictures(
                 scope().read(catalogueRepositoryProvider), scope().read(itemImageFolderProvider)),
        "Removing unused item pictures");
}

// Gives null for a type without a button. Callers here use the result unchecked, so they must pass
// types from allFoodTypes.
QRadioButton* CatalogueItemFormScreen::foodTypeButton(FoodType type) const
{
    return qobject_cast<QRadioButton*>(foodTypes_->button(int(type)));
}

QStringList CatalogueItemFormScreen::ingredientChips() const
{
    return shownChips_;
}

// Safe order matters little for the labels, but redraw() must stay last: it rebuilds the
// subcategory box with its translated first entry and updates the save button for the busy state.
void CatalogueItemFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    noCategoryText_->setText(
        texts.t("catalogue.category.required_for_items", "Catalogue items must belong to a category."));
    createCategory_->setText(texts.t("catalogue.category.create_first", "Create a category first"));
    categoryLabel_->setText(texts.t("catalogue.category.label", "Category"));
    subcategoryLabel_->setText(texts.t("catalogue.subcategory.label", "Subcategory"));
    nameLabel_->setText(texts.t("catalogue.item.name", "Item name"));
    descriptionLabel_->setText(texts.t("common.description", "Description"));
    basePriceLabel_->setText(texts.t("catalogue.item.base_price", "Base price"));
    basePrice_->setPlaceholderText(texts.t("catalogue.price.placeholder", "Rs 0.00"));
    portionsTitle_->setText(texts.t("catalogue.portions.title", "Portions"));
    portionsSubtitle_->setText(texts.t("catalogue.portions.subtitle",
        "Add sellable sizes like Full, Half or Quarter. Disable portions when not available."));
    addPortion_->setToolTip(plainToolTip(texts.t("catalogue.portion.add", "Add portion")));
    addPortion_->setAccessibleName(addPortion_->toolTip());
    foodTypeLabel_->setText(texts.t("catalogue.food_type", "Food type"));
    for (const FoodType type : allFoodTypes) {
        foodTypeButton(type)->setText(catalogue_texts::foodType(texts, type));
    }
    ingredientsTitle_->setText(texts.t("catalogue.ingredients.title", "Ingredients"));
    ingredientsSubtitle_->setText(
        texts.t("catalogue.ingredients.subtitle", "Optional. Press comma or enter to add a tag."));
    ingredientLabel_->setText(texts.t("catalogue.ingredients", "Ingredients"));
    ingredient_->setPlaceholderText(texts.t("catalogue.ingredients.placeholder", "Rice"));
    available_->setText(texts.t("common.available", "Available"));
    image_->retranslate(texts);
    for (PortionDraftTile* tile : tiles_) {
        tile->retranslate(texts);
    }
    missing_->setText(texts.t("catalogue.item.not_found", "This item is not in the catalogue."));
    save_->setText(
        isBusy() ? texts.t("common.saving", "Saving...") : texts.t("catalogue.item.save", "Save Item"));
    redraw();
}

// Without a value the list is left empty, and redraw() then shows the form only if a stored item
// has filled it.
void CatalogueItemFormScreen::showSections(const AsyncValue<QList<CatalogSection>>& sections)
{
    categories_.clear();
    if (sections.hasValue()) {
        for (const CatalogSection& section : sections.value()) {
            categories_.append(section.category);
        }
    }
    prepare();
}

// Takes the stored item once. Later values are ignored after the form has been filled, so a change
// in the store does not overwrite what the user is typing.
void CatalogueItemFormScreen::showItem(const AsyncValue<std::optional<CatalogItem>>& stored)
{
    if (!stored.hasValue() || state_.isFilled()) {
        return;
    }
    // Two levels are told apart: no outer value means that there is no answer yet, an empty inner
    // one that the item does not exist. The missing state is not final, since a later value that
    // holds an item still fills the form.
    itemMissing_ = !stored.value().has_value();
    if (itemMissing_) {
        redraw();
        return;
    }
    // Must precede prepare(), which passes over an edit that has not been filled.
    state_.fill(*stored.value());
    // Copy the stored texts into the fields once; later they belong to the user.
    showTextQuietly(name_, state_.name);
    if (description_->toPlainText() != state_.description) {
        description_->setPlainText(state_.description);
    }
    prepare();
}

// Called from showSections and showItem, since either may come last. If the categories arrive
// first during an edit, the state is skipped here, and showItem calls again with the stored
// categories_ once it has filled the form.
void CatalogueItemFormScreen::prepare()
{
    QStringList ids;
    for (const CatalogCategory& category : categories_) {
        ids.append(category.id);
    }
    // An item being edited keeps its own category until it has filled the form.
    if (!state_.isEditing() || state_.isFilled()) {
        state_.prepare(ids);
    }
    redraw();
}

// The settings supply the subcategories. If their value goes away, the subcategory field is hidden
// at the next redraw, which follows at once.
void CatalogueItemFormScreen::showSettings(const AsyncValue<CatalogueSettingsData>& settings)
{
    settings_ = settings.hasValue() ? std::optional(settings.value()) : std::nullopt;
    redraw();
}

// Copies the state into the widgets and can be called at any time. The fields written here report
// through signals that the user's actions send, such as activated, textEdited and clicked, so
// these writes do not loop back into the state.
void CatalogueItemFormScreen::redraw()
{
    // An item being edited shows its own values, whatever categories are stored.
    const bool showsForm = !itemMissing_ && (!categories_.isEmpty() || state_.isFilled());
    // Read before the visibility changes below, to notice the moment the form appears. isVisibleTo
    // ignores whether the screen itself is shown yet, where isVisible would give false.
    const bool formShown = form_->isVisibleTo(this);
    missing_->setVisible(itemMissing_);
    noCategory_->setVisible(!itemMissing_ && !showsForm);
    form_->setVisible(showsForm);
    // An edit saves only what the stored item filled in: never blanks over it.
    save_->setEnabled(!isBusy() && (!state_.isEditing() || state_.isFilled()));
    redrawCategories();
    showTextQuietly(basePrice_, state_.basePrice());
    image_->showImage(state_.imageAddress(), state_.pickedImage());
    // The lookup gives null when the state's food type has no button, and the selection is then
    // left as it is.
    if (QAbstractButton* type = foodTypes_->button(int(state_.foodType))) {
        type->setChecked(true);
    }
    available_->setChecked(state_.isAvailable);
    redrawPortions();
    redrawIngredients();
    if (showsForm && !formShown) {
        // The fields arrive with the categories: the first takes the keyboard.
        focusCurrentField();
    }
}

// Rebuilds both boxes from nothing. The category comes first, and the subcategories are then
// looked up in the settings by its id.
void CatalogueItemFormScreen::redrawCategories()
{
    {
        // Clearing and filling a combo box changes its current index, so its signals are held back
        // until the selection is set.
        const QSignalBlocker quiet(category_);
        category_->clear();
        for (const CatalogCategory& category : categories_) {
            category_->addItem(category.name, category.id);
        }
        // An id that is not among the local categories stays selected, unnamed.
        category_->setCurrentIndex(state_.categoryId() ? category_->findData(*state_.categoryId()) : -1);
    }
    // Points into settings_, so it is valid just for this call and must not be stored:
    // showSettings replaces that data.
    const ManagedCatalogCategory* managed = nullptr;
    if (settings_ && state_.categoryId()) {
        for (const ManagedCatalogCategory& category : settings_->categories) {
            if (category.id == *state_.categoryId()) {
                managed = &category;
                break;
            }
        }
    }
    // Missing settings, no chosen category, a category unknown to the settings and one without
    // subcategories all end the same way: label and box are hidden and the box stays empty.
    const bool hasSubcategories = managed && !managed->subcategories.isEmpty();
    subcategoryLabel_->setVisible(hasSubcategories);
    subcategory_->setVisible(hasSubcategories);
    const QSignalBlocker quiet(subcategory_);
    subcategory_->clear();
    if (!hasSubcategories) {
        return;
    }
    subcategory_->addItem(texts().t("catalogue.subcategory.none", "No subcategory"), QString());
    for (const ManagedCatalogSubcategory& subcategory : managed->subcategories) {
        subcategory_->addItem(subcategory.name, subcategory.id);
    }
    // A stored id found at index 2 selects 2. No id, or one not in the list, gives -1, which is
    // raised to 0, the "No subcategory" entry.
    const int selected = state_.subcategoryId() ? subcategory_->findData(*state_.subcategoryId()) : -1;
    subcategory_->setCurrentIndex(std::max(selected, 0));
}

// Tiles are matched to drafts by localId and position. While these agree the tiles are updated in
// place, so typing in one keeps its focus and cursor; they are rebuilt when portions are added,
// removed or reordered.
void CatalogueItemFormScreen::redrawPortions()
{
    const QList<PortionDraft>& drafts = state_.portions().drafts();
    bool sameTiles = tiles_.size() == drafts.size();
    for (qsizetype index = 0; sameTiles && index < drafts.size(); ++index) {
        sameTiles = tiles_[index]->localId() == drafts[index].localId;
    }
    if (!sameTiles) {
        buildPortionTiles();
    }
    // By now tiles_ and drafts have the same length and order, so one index serves both.
    for (qsizetype index = 0; index < drafts.size(); ++index) {
        tiles_[index]->showDraft(drafts[index], drafts.size() > 1);
    }
    // An edit in a tile may change the base price in the state, so its field is brought up to date
    // here as well.
    showTextQuietly(basePrice_, state_.basePrice());
}

// Reuses the tiles whose localId still exists. With tiles A, B, C and drafts A, C, D, the tiles of
// A and C are kept, one for D is created, and B is left in `kept` and removed.
void CatalogueItemFormScreen::buildPortionTiles()
{
    const AppTranslations texts = this->texts();
    QHash<QString, PortionDraftTile*> kept;
    for (PortionDraftTile* tile : std::as_const(tiles_)) {
        kept.insert(tile->localId(), tile);
        // This takes the tile out of the layout without deleting it; the loop below adds it again
        // in the order of the drafts.
        portionsColumn_->removeWidget(tile);
    }
    tiles_.clear();
    QWidget* previous = addPortion_;
    for (const PortionDraft& draft : state_.portions().drafts()) {
        // take() also removes the entry, so what remains in `kept` after the loop has no draft any
        // more. An unknown id gives null.
        PortionDraftTile* tile = kept.take(draft.localId);
        if (!tile) {
            tile = new PortionDraftTile(draft.localId);
            tile->retranslate(texts);
            // The handlers capture the id and not the index, because the index shifts when another
            // portion is removed. They are connected for new tiles only; connecting a kept one
            // again would run each edit twice.
            const QString id = draft.localId;
            connect(tile, &PortionDraftTile::nameEdited, this, [this, id](const QString& name) {
                editPortion(id, [&](qsizetype at) { state_.setPortionName(at, name); });
            });
            connect(tile, &PortionDraftTile::priceEdited, this, [this, id](const QString& price) {
                editPortion(id, [&](qsizetype at) { state_.setPortionPrice(at, price); });
            });
            connect(tile, &PortionDraftTile::madeDefault, this,
                [this, id] { editPortion(id, [&](qsizetype at) { state_.setDefaultPortion(at); }); });
            connect(tile, &PortionDraftTile::activeToggled, this, [this, id](bool active) {
                editPortion(id, [&](qsizetype at) { state_.setPortionActive(at, active); });
            });
            connect(tile, &PortionDraftTile::removeClicked, this, [this, id] {
                editPortion(id, [&](qsizetype at) { state_.removePortion(at); });
                // The button that had the focus goes away with its tile, so the focus moves to the
                // add button, which stays.
                addPortion_->setFocus();
            });
        }
        portionsColumn_->addWidget(tile);
        tiles_.append(tile);
        // The tab order is chained again for kept tiles too, since their neighbours may have
        // changed. It runs from the add button through the tiles from top to bottom.
        setTabOrder(previous, tile->nameField());
        setTabOrder(tile->nameField(), tile->priceField());
        setTabOrder(tile->priceField(), tile->defaultBox());
        setTabOrder(tile->defaultBox(), tile->activeSwitch());
        setTabOrder(tile->activeSwitch(), tile->removeButton());
        previous = tile->removeButton();
    }
    // A removed tile may be the sender of the click that removed it.
    for (PortionDraftTile* gone : std::as_const(kept)) {
        // deleteLater waits for the event loop, so the tile is hidden and taken off the form at
        // once.
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    // Closes the chain: after the last tile, or after the add button if there are no tiles, Tab
    // goes on to the food types.
    setTabOrder(previous, foodTypeButton(FoodType::veg));
}

// Finds the draft's present index, applies the edit and redraws the portions. An id that no draft
// has any more does nothing.
void CatalogueItemFormScreen::editPortion(const QString& localId, const std::function<void(qsizetype)>& edit)
{
    const QList<PortionDraft>& drafts = state_.portions().drafts();
    for (qsizetype index = 0; index < drafts.size(); ++index) {
        if (drafts[index].localId == localId) {
            edit(index);
            redrawPortions();
            // The loop must end here, because the edit may have removed a draft and the index and
            // the list no longer match.
            return;
        }
    }
}

// Called on every edit of the ingredient field, so it returns early while the tags are unchanged
// and leaves the existing chips alone.
void CatalogueItemFormScreen::redrawIngredients()
{
    if (shownChips_ == state_.ingredients()) {
        return;
    }
    shownChips_ = state_.ingredients();
    QLayout* flow = chips_->layout();
    // takeAt hands over the layout item but not the widget's lifetime, so the item is deleted here
    // and the chip separately.
    while (QLayoutItem* item = flow->takeAt(0)) {
        // A chip may be the sender of the click that removes it.
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
        delete item;
    }
    const QString remove = texts().t("common.remove", "Remove");
    for (const QString& tag : std::as_const(shownChips_)) {
        auto* chip = new QPushButton(tag);
        setButtonStyle(chip, ButtonStyle::chip);
        chip->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
        // The reversed direction places the closing icon after the text instead of before it.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setToolTip(plainToolTip(remove + u' ' + tag));
        chip->setAccessibleName(chip->toolTip());
        // The tag is captured by value because shownChips_ is replaced while the click is being
        // handled.
        connect(chip, &QPushButton::clicked, this, [this, tag] {
            state_.removeIngredient(tag);
            redrawIngredients();
            // The clicked chip disappears, so the keyboard focus returns to the input field.
            ingredient_->setFocus();
        });
        flow->addWidget(chip);
    }
    chips_->setVisible(!shownChips_.isEmpty());
}

// The texts and the picture's presence are captured when the sheet is asked for. The chosen action
// is carried out after the sheet has answered.
void CatalogueItemFormScreen::openImageActions()
{
    const AppTranslations texts = this->texts();
    const bool hasImage = state_.hasImage();
    run(
        dialogs().sheet<ItemImageAction>(this,
            [texts, hasImage](SheetAnswer<ItemImageAction> answer) {
                return new ItemImageActionSheet(texts, hasImage, std::move(answer));
            }),
        [this](const std::optional<ItemImageAction>& action) {
            // Closing the sheet without a choice gives no action and changes nothing.
            if (!action) {
                return;
            }
            switch (*action) {
            case ItemImageAction::gallery:
                pickImage();
                break;
            case ItemImageAction::address:
                editImageAddress();
                break;
            case ItemImageAction::remove:
                state_.removeImage();
                redraw();
                break;
            }
        },
        logFailure("Showing the image actions"));
}

// The result is the path of a copy made for the items' picture folder, or none if nothing was
// picked. It goes into state_ and reaches the stored item when the form is saved.
void CatalogueItemFormScreen::pickImage()
{
    run(
        scope()
            .read(imagePickerProvider)
            ->pickFromFiles(this, { .folder = scope().read(itemImageFolderProvider) }),
        [this](const std::optional<QString>& copy) {
            if (copy) {
                state_.setPickedImage(*copy);
                redraw();
            }
        },
        [this](std::exception_ptr error) {
            // logFailure returns a handler, which is called here by hand so that the error is both
            // logged and explained to the user.
            logFailure("Picking an item picture")(error);
            AppFeedback().showWarning(pictureProblemText(texts(), error));
        });
}

// The sheet opens with the address in use. The state changes after it has answered, so the form
// keeps the old picture until then.
void CatalogueItemFormScreen::editImageAddress()
{
    const AppTranslations texts = this->texts();
    const QString address = state_.imageAddress();
    run(
        dialogs().sheet<std::optional<QString>>(this,
            [texts, address](SheetAnswer<std::optional<QString>> answer) {
                return new ItemImageAddressSheet(texts, address, std::move(answer));
            }),
        [this](const std::optional<std::optional<QString>>& typed) {
            // Two levels of none: the outer one means that the sheet closed without an answer, the
            // inner one that the answer holds no address. Both must be ruled out before the value
            // is read, and both leave the picture as it is.
            if (typed && *typed) {
                state_.setImageAddress(**typed);
                redraw();
            }
        },
        logFailure("Typing the picture's address"));
}

QString CatalogueItemFormScreen::problemText(ItemFormProblem problem) const
{
    switch (problem) {
    case ItemFormProblem::noCategory:
        return t("catalogue.category.select", "Select a category.");
    case ItemFormProblem::noName:
        // The validator is run on an empty text to obtain its message for a required field, so the
        // wording lives in one place.
        return FormValidators::requiredText(QString(), t("catalogue.item.name", "Item name"))
            .value_or(QString());
    case ItemFormProblem::invalidPrice:
        return t("catalogue.price.valid", "Enter a valid price.");
    case ItemFormProblem::portionWithoutName:
        return t("catalogue.portion.name_required", "Enter a name for every portion.");
    case ItemFormProblem::portionWithoutPrice:
        return t("catalogue.portion.price_required", "Enter a valid price for every portion.");
    case ItemFormProblem::noActivePortion:
        return t("catalogue.portion.required", "Add at least one active portion.");
    }
    // Reached only by a value outside the cases above. Without a default label, a compiler can
    // warn when a new problem has no text.
    return {};
}

// The first problem that validate() reports is shown and ends the attempt; nothing is sent. While
// the saving runs, redraw() keeps the save button disabled, so a second click cannot start another
// one.
void CatalogueItemFormScreen::save()
{
    if (const std::optional<ItemFormProblem> problem = state_.validate()) {
        AppFeedback().showWarning(problemText(*problem));
        return;
    }
    runBusy(
        container().read(catalogueRepositoryProvider)->saveItem(state_.draft()),
        [this](const CatalogItem&) {
            // Leaving the form happens on success alone; after a failure the screen stays open so
            // that the user can try again.
            AppFeedback().showInfo(t("catalogue.item.saved", "Catalogue item saved."));
            router().go(RouteNames::catalogue);
        },
        // The service's refusal has been shown by the client; the form keeps its input.
        logFailure("Saving the item", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_catalogue_item_form_screen.cpp"

/*
 * Builds a form over a copy of the listing's filter and reports the outcome through a callback.
 * The constructor fills the fields from given_ and connects the buttons to answer_; the fields are
 * not read until applied() is called, so editing them changes nothing outside the sheet. applied()
 * starts from given_ and overwrites the parts that have a field here. The labelled cells are kept
 * in cells_, and layOutCells moves them between one and two columns as the sheet's width changes.
 */
#include "features/catalogue/presentation/catalogue_filter_sheet.h"

#include "features/catalogue/presentation/catalogue_texts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// A labelled cell of the grid around `fields`, side by side.
QWidget* cell(const QString& label, QList<QWidget*> fields)
{
    // `fields` must not be empty, since its first widget becomes the caption's buddy. The widgets
    // start without a parent and get one through the layouts they are added to.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(label);
    setTextStyle(caption, TextStyle::labelLarge);
    caption->setBuddy(fields.front());
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget* field : fields) {
        row->addWidget(field, 1);
    }
    column->addLayout(row);
    return box;
}

// Stores each enumerator as an int in the item's data, where chosen() reads it back. `selected`
// should be among the options: findData gives -1 for another value, and the box then shows no
// selection.
template <class Enum> QComboBox* choice(const QList<std::pair<QString, Enum>>& options, Enum selected)
{
    auto* box = new QComboBox;
    for (const auto& [text, value] : options) {
        box->addItem(text, int(value));
    }
    box->setCurrentIndex(box->findData(int(selected)));
    return box;
}

// Must be called with the same enum type that choice() filled the box with, because the data is a
// bare int and the cast checks nothing.
template <class Enum> Enum chosen(const QComboBox* box)
{
    return Enum(box->currentData().toInt());
}

// An unset bound leaves the field empty, so the placeholder shows. The input hint only suggests a
// keyboard and rejects no text; the parsing is done in applied().
QLineEdit* priceField(const QString& placeholder, const std::optional<double>& bound)
{
    auto* field = new QLineEdit(bound ? priceBoundText(*bound) : QString());
    field->setPlaceholderText(placeholder);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// Item data of the "all" entries. It must differ from any real category id, because applied()
// takes a category equal to it as no category filter.
const QString allMarker = QStringLiteral("__all__");

} // namespace

// The body reads given_ and not `filter`, which has been moved from. The texts are used during
// construction and not kept.
CatalogueFilterSheet::CatalogueFilterSheet(const AppTranslations& texts, CatalogueListingFilter filter,
    const QList<CatalogCategory>& categories, SheetAnswer<CatalogueFilterSheetResult> answer, QWidget* parent)
    : QWidget(parent)
    , given_(std::move(filter))
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("catalogueFilterSheet"));
    category_ = new QComboBox;
    category_->addItem(texts.t("catalogue.filters.all_categories", "All categories"), allMarker);
    for (const CatalogCategory& category : categories) {
        category_->addItem(category.name, category.id);
    }
    if (given_.categoryId && category_->findData(*given_.categoryId) < 0) {
        // An id from the address that names no category stays selected as it is.
        category_->addItem(*given_.categoryId, *given_.categoryId);
    }
    // Index 0 is the "all" entry. The lookup finds the id because an unknown one has just been
    // added.
    category_->setCurrentIndex(given_.categoryId ? category_->findData(*given_.categoryId) : 0);

    foodType_ = new QComboBox;
    foodType_->addItem(texts.t("catalogue.filters.all_food_types", "All food types"), allMarker);
    for (const FoodType type : allFoodTypes) {
        foodType_->addItem(foodTypeLabel(type), foodTypeValue(type));
    }
    foodType_->setCurrentIndex(given_.foodType ? foodType_->findData(foodTypeValue(*given_.foodType)) : 0);

    availability_ = choice<CatalogueAvailabilityFilter>(
        { { texts.t("catalogue.filters.all_availability", "All"), CatalogueAvailabilityFilter::all },
            { catalogue_texts::availability(texts, true), CatalogueAvailabilityFilter::available },
            { catalogue_texts::availability(texts, false), CatalogueAvailabilityFilter::unavailable } },
        given_.availability);
    image_ = choice<CatalogueImageFilter>(
        { { texts.t("catalogue.filters.all_images", "All"), CatalogueImageFilter::all },
            { texts.t("catalogue.filters.with_image", "With image"), CatalogueImageFilter::withImage },
            { texts.t("catalogue.filters.without_image", "Without image"),
                CatalogueImageFilter::withoutImage } },
        given_.image);
    portions_ = choice<CataloguePortionFilter>(
        { { texts.t("catalogue.filters.all_portions", "All"), CataloguePortionFilter::all },
            { texts.t("catalogue.filters.single_portion", "Single portion"), CataloguePortionFilter::single },
            { texts.t("catalogue.filters.multiple_portions", "Multiple portions"),
                CataloguePortionFilter::multiple } },
        given_.portions);
    // The two labels are used twice, as the placeholders and joined into the caption of the shared
    // price cell.
    const QString minLabel = texts.t("catalogue.filters.min_price", "Min price");
    const QString maxLabel = texts.t("catalogue.filters.max_price", "Max price");
    minPrice_ = priceField(minLabel, given_.minPrice);
    maxPrice_ = priceField(maxLabel, given_.maxPrice);
    minPrice_->setObjectName(QStringLiteral("catalogueMinPrice"));
    maxPrice_->setObjectName(QStringLiteral("catalogueMaxPrice"));

    auto* title = new QLabel(texts.t("catalogue.filters.title", "Filter products"));
    setTextStyle(title, TextStyle::titleMedium);
    close_ = new QPushButton;
    setButtonStyle(close_, ButtonStyle::text);
    close_->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
    close_->setToolTip(plainToolTip(texts.t("common.close", "Close")));
    // The button has no text, so the tooltip doubles as the name that assistive tools read.
    close_->setAccessibleName(close_->toolTip());
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close_);

    // The order here is the reading order in the grid. The fields must exist by now, since each
    // cell takes them into its layout.
    cells_ = { cell(texts.t("catalogue.category.label", "Category"), { category_ }),
        cell(texts.t("catalogue.food_type", "Food type"), { foodType_ }),
        cell(texts.t("common.availability", "Availability"), { availability_ }),
        cell(texts.t("catalogue.filters.image", "Product image"), { image_ }),
        cell(texts.t("catalogue.portions.title", "Portions"), { portions_ }),
        cell(minLabel + QStringLiteral(" / ") + maxLabel, { minPrice_, maxPrice_ }) };
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);

    clear_ = new QPushButton(texts.t("catalogue.filters.clear", "Clear filters"));
    setButtonStyle(clear_, ButtonStyle::outlined);
    apply_ = new QPushButton(texts.t("catalogue.filters.apply", "Apply filters"));
    setButtonStyle(apply_, ButtonStyle::filled);
    apply_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(clear_, 1);
    buttons->addWidget(apply_, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addSpacing(12);
    column->addLayout(grid_);
    column->addSpacing(18);
    column->addLayout(buttons);
    // Has to come after the grid joins the sheet's layout and before setTabOrder: adding the cells
    // makes the fields descendants of the sheet, and Qt refuses a tab order between widgets of
    // different windows.
    layOutCells();
    setTabOrder(category_, foodType_);
    setTabOrder(foodType_, availability_);
    setTabOrder(availability_, image_);
    setTabOrder(image_, portions_);
    setTabOrder(portions_, minPrice_);
    setTabOrder(minPrice_, maxPrice_);
    setTabOrder(maxPrice_, clear_);
    setTabOrder(clear_, apply_);
    setTabOrder(apply_, close_);

    connect(close_, &QPushButton::clicked, this, [this] { answer_(std::nullopt); });
    // Clearing starts from the given state and ignores what has been typed or chosen in the sheet.
    connect(clear_, &QPushButton::clicked, this, [this] { answer_(given_.clearFilters()); });
    connect(apply_, &QPushButton::clicked, this, [this] { answer_(applied()); });
    for (QLineEdit* price : { minPrice_, maxPrice_ }) {
        // Return in a price field goes through the button's own click, so it takes the same path
        // as pressing Apply.
        connect(price, &QLineEdit::returnPressed, apply_, &QPushButton::click);
    }
}

// Reads the fields without changing them, so it can be called at any time while the sheet exists.
CatalogueListingFilter CatalogueFilterSheet::applied() const
{
    std::optional<double> low = readPriceBound(minPrice_->text());
    std::optional<double> high = readPriceBound(maxPrice_->text());
    // Bounds typed the wrong way round are exchanged: 500 and 200 become 200 to 500. With one
    // bound missing there is nothing to compare, and that side stays open.
    if (low && high && *low > *high) {
        std::swap(low, high);
    }
    // Starting from the given state carries over what has no field here, such as search text and
    // sort.
    CatalogueListingFilter filter = given_;
    const QString category = category_->currentData().toString();
    filter.categoryId = category == allMarker ? std::nullopt : std::optional(category);
    // The marker of the "all" entry is passed here too, so the conversion must yield no type for
    // it, or the entry would filter the listing.
    filter.foodType = foodTypeFromExactValue(foodType_->currentData().toString());
    filter.availability = chosen<CatalogueAvailabilityFilter>(availability_);
    filter.image = chosen<CatalogueImageFilter>(image_);
    filter.portions = chosen<CataloguePortionFilter>(portions_);
    filter.minPrice = low;
    filter.maxPrice = high;
    return filter;
}

void CatalogueFilterSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutCells();
}

// columns_ starts at 0, so the first call lays out the cells whatever the width. Later calls
// return at once unless the width has crossed twoColumnWidth, which keeps resizing cheap.
void CatalogueFilterSheet::layOutCells()
{
    const int columns = width() >= twoColumnWidth ? 2 : 1;
    if (columns == columns_) {
        return;
    }
    columns_ = columns;
    // The cells are all taken out before any is put back, so none is in the grid twice.
    // removeWidget leaves the widget and its parent as they are.
    for (QWidget* widget : cells_) {
        grid_->removeWidget(widget);
    }
    for (int index = 0; index < cells_.size(); ++index) {
        // With two columns the cell at index 3 goes to row 1, column 1; with one column it goes to
        // row 3, column 0.
        grid_->addWidget(cells_[index], index / columns, index % columns);
    }
    for (int column = 0; column < 2; ++column) {
        // In the narrow layout the second column loses its stretch; otherwise it would keep half
        // of the width while empty.
        grid_->setColumnStretch(column, column < columns ? 1 : 0);
    }
}

} // namespace dovrenta

#include "moc_catalogue_filter_sheet.cpp"

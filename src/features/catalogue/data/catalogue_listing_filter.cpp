/*
 * Turns the state of a catalogue listing into query parameters and back, and applies it to the
 * menu. Reading replaces each unusable parameter with its default, and writing leaves defaults
 * out, so the two directions fit together through the shared name tables. catalogueProductEntries
 * takes each item's default portion price, lets passes decide whether the item stays, sorts light
 * candidates that point into the given sections, and builds the entries last. The price that is
 * filtered on is therefore the same one that is sorted by.
 */
#include "features/catalogue/data/catalogue_listing_filter.h"

#include "core/utils/number_parsing.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace dovrenta {

namespace {

template <class Enum, std::size_t N> using NameTable = std::array<std::pair<Enum, const char*>, N>;

// The texts in these tables are both written to and read from the query. Changing one makes
// parameters that carry the old text fall back to the default.
constexpr NameTable<CatalogueAvailabilityFilter, 3> availabilityNames { {
    { CatalogueAvailabilityFilter::all, "all" },
    { CatalogueAvailabilityFilter::available, "available" },
    { CatalogueAvailabilityFilter::unavailable, "unavailable" },
} };
constexpr NameTable<CatalogueImageFilter, 3> imageNames { {
    { CatalogueImageFilter::all, "all" },
    { CatalogueImageFilter::withImage, "withImage" },
    { CatalogueImageFilter::withoutImage, "withoutImage" },
} };
constexpr NameTable<CataloguePortionFilter, 3> portionNames { {
    { CataloguePortionFilter::all, "all" },
    { CataloguePortionFilter::single, "single" },
    { CataloguePortionFilter::multiple, "multiple" },
} };
constexpr NameTable<CatalogueSort, 7> sortNames { {
    { CatalogueSort::menuOrder, "menuOrder" },
    { CatalogueSort::nameAscending, "nameAscending" },
    { CatalogueSort::nameDescending, "nameDescending" },
    { CatalogueSort::category, "category" },
    { CatalogueSort::priceAscending, "priceAscending" },
    { CatalogueSort::priceDescending, "priceDescending" },
    { CatalogueSort::availability, "availability" },
} };

// Matches case-sensitively, so "Available" is not "available" and yields the fallback. A missing
// parameter arrives as an empty text, matches no name and ends the same way.
template <class Enum, std::size_t N>
Enum enumNamed(const NameTable<Enum, N>& names, const QString& text, Enum fallback)
{
    for (const auto& [value, name] : names) {
        if (text == QLatin1String(name)) {
            return value;
        }
    }
    return fallback;
}

template <class Enum, std::size_t N> QString nameOf(const NameTable<Enum, N>& names, Enum value)
{
    for (const auto& [candidate, name] : names) {
        if (candidate == value) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// An item of the menu with what the filter and the sorts read more than
// once; the item and its category stay where they are until kept.
struct Candidate {
    // Borrowed pointers into the sections passed to catalogueProductEntries. They hold only while
    // those lists stay alive and unchanged, so a candidate must not outlive that call.
    const CatalogItem* item;
    const CatalogCategory* category;
    std::optional<double> price; // of the default portion; none when unknown
    QString lowerName;
    // Filled only for the sort by category and empty for the others. A further sort that reads it
    // needs the condition in catalogueProductEntries widened.
    QString lowerCategory;
};

// One hit in any of the fields is enough, and the needle is matched as a whole, not word by word.
// Portion names count even for inactive portions.
bool matchesSearch(const CatalogItem& item, const CatalogCategory& category, const QString& needle)
{
    const auto holds = [&needle](const QString& text) { return text.contains(needle, Qt::CaseInsensitive); };
    return holds(item.name) || (item.description && holds(*item.description)) || holds(category.name)
        || std::any_of(item.ingredients.begin(), item.ingredients.end(), holds)
        || std::any_of(item.portions.begin(), item.portions.end(),
            [&holds](const CatalogItemPortion& portion) { return holds(portion.name); });
}

// All conditions must hold together. The cheap comparisons come first and the text search last, so
// the search runs only for items that passed the rest. The price comes from the caller, which
// keeps it for sorting as well.
bool passes(const CatalogItem& item, const CatalogCategory& category, const std::optional<double>& price,
    const CatalogueListingFilter& filter, const QString& needle)
{
    if (filter.categoryId && category.id != *filter.categoryId) {
        return false;
    }
    if (filter.foodType && item.foodType != *filter.foodType) {
        return false;
    }
    if ((filter.availability == CatalogueAvailabilityFilter::available && !item.isAvailable)
        || (filter.availability == CatalogueAvailabilityFilter::unavailable && item.isAvailable)) {
        return false;
    }
    // A picture picked on this device shows in the listing as an address does.
    const auto isSet = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    // A blank address counts as no picture, since both fields are trimmed before the test.
    const bool hasImage = isSet(item.imageUrl) || isSet(item.localImagePath);
    if ((filter.image == CatalogueImageFilter::withImage && !hasImage)
        || (filter.image == CatalogueImageFilter::withoutImage && hasImage)) {
        return false;
    }
    if (filter.portions != CataloguePortionFilter::all) {
        // Inactive portions do not count: an item with three portions of which one is active is
        // "single". So is an item with none active, because activePortions then returns one
        // synthetic portion.
        const qsizetype count = item.activePortions().size();
        // The two sides differ when "single" is wanted and the count is not 1, or when "multiple"
        // is wanted and the count is 1; both cases reject the item.
        if ((filter.portions == CataloguePortionFilter::single) != (count == 1)) {
            return false;
        }
    }
    // An unknown price is in no range.
    const bool priceBound = filter.minPrice || filter.maxPrice;
    // The first test guards the dereferences after it: once a bound is set, an item without a
    // price is rejected before *price is read. Both bounds are inclusive, so 120 passes a range of
    // 100 to 120, and a minimum above the maximum lets nothing through.
    if ((priceBound && !price) || (filter.minPrice && *price < *filter.minPrice)
        || (filter.maxPrice && *price > *filter.maxPrice)) {
        return false;
    }
    return needle.isEmpty() || matchesSearch(item, category, needle);
}

// A price's place in a sort by price: the known prices, multiplied by
// `direction` (1 up, -1 down), then the unknown ones.
std::pair<bool, double> priceRank(const std::optional<double>& price, double direction)
{
    // false sorts before true, which keeps unknown prices last in both directions. Downwards, 50,
    // unknown and 80 rank as -50, unknown and -80, giving 80, 50, unknown. The shared 0.0 makes
    // unknown prices equal, so their names decide.
    return price ? std::pair(false, direction * *price) : std::pair(true, 0.0);
}

using Order = std::function<bool(const Candidate&, const Candidate&)>;

// Compares by `key`, then by name ascending when the keys are equal.
template <class Key> Order thenByName(Key key)
{
    // The key function is copied into the returned comparison, which therefore stays usable after
    // this call ends.
    return [key](const Candidate& a, const Candidate& b) {
        const auto left = key(a);
        const auto right = key(b);
        if (left != right) {
            return left < right;
        }
        return a.lowerName < b.lowerName;
    };
}

// Each comparison must stay a strict ordering, false for equal candidates, as std::stable_sort
// requires.
Order orderOf(CatalogueSort sort)
{
    switch (sort) {
    case CatalogueSort::menuOrder:
        // Pairs compare by category first: an item at (1, 5) comes before one at (2, 0).
        // Categories that share a sort order have their items mixed by item order.
        return thenByName(
            [](const Candidate& c) { return std::pair(c.category->sortOrder, c.item->sortOrder); });
    case CatalogueSort::nameAscending:
        return [](const Candidate& a, const Candidate& b) { return a.lowerName < b.lowerName; };
    case CatalogueSort::nameDescending:
        // Swaps the comparison instead of reversing a sorted list, so items with equal names keep
        // their menu order here too.
        return [](const Candidate& a, const Candidate& b) { return a.lowerName > b.lowerName; };
    case CatalogueSort::category:
        return thenByName([](const Candidate& c) { return c.lowerCategory; });
    case CatalogueSort::priceAscending:
        return thenByName([](const Candidate& c) { return priceRank(c.price, 1); });
    case CatalogueSort::priceDescending:
        return thenByName([](const Candidate& c) { return priceRank(c.price, -1); });
    case CatalogueSort::availability:
        // Negated because false sorts first, which puts the available items ahead of the
        // unavailable ones.
        return thenByName([](const Candidate& c) { return !c.item->isAvailable; });
    }
    return {};
}

} // namespace

QString catalogueSortName(CatalogueSort sort)
{
    return nameOf(sortNames, sort);
}

QString priceBoundText(double bound)
{
    // The shortest text that reads back as the same number; whole numbers
    // without a decimal point.
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

// A bound of 0 is kept and is not the same as no bound: as a minimum it still excludes items of
// unknown price.
std::optional<double> readPriceBound(const QString& text)
{
    const std::optional<double> value = parseFiniteDouble(text);
    return value && *value >= 0 ? value : std::nullopt;
}

// Each parameter is read on its own, so one bad value falls back without affecting the others.
CatalogueListingFilter CatalogueListingFilter::fromQuery(const QMap<QString, QString>& parameters)
{
    CatalogueListingFilter filter;
    filter.query = parameters.value(QStringLiteral("q")).trimmed();
    const QString category = parameters.value(QStringLiteral("category")).trimmed();
    filter.categoryId = category.isEmpty() ? std::nullopt : std::optional(category);
    // Uses the exact reader because foodTypeFromValue would turn a missing or misspelt value into
    // a filter for "other" rather than no filter.
    filter.foodType = foodTypeFromExactValue(parameters.value(QStringLiteral("foodType")));
    filter.availability = enumNamed(availabilityNames, parameters.value(QStringLiteral("availability")),
        CatalogueAvailabilityFilter::all);
    filter.image
        = enumNamed(imageNames, parameters.value(QStringLiteral("image")), CatalogueImageFilter::all);
    filter.portions
        = enumNamed(portionNames, parameters.value(QStringLiteral("portions")), CataloguePortionFilter::all);
    filter.minPrice = readPriceBound(parameters.value(QStringLiteral("minPrice")));
    filter.maxPrice = readPriceBound(parameters.value(QStringLiteral("maxPrice")));
    filter.sort = enumNamed(sortNames, parameters.value(QStringLiteral("sort")), CatalogueSort::menuOrder);
    return filter;
}

// A filter at its defaults gives an empty map. The values left out must be the same defaults that
// fromQuery falls back to, or a written filter would read back differently.
QMap<QString, QString> CatalogueListingFilter::toQueryParameters() const
{
    QMap<QString, QString> parameters;
    if (const QString trimmed = query.trimmed(); !trimmed.isEmpty()) {
        parameters.insert(QStringLiteral("q"), trimmed);
    }
    if (categoryId) {
        parameters.insert(QStringLiteral("category"), *categoryId);
    }
    if (foodType) {
        parameters.insert(QStringLiteral("foodType"), foodTypeValue(*foodType));
    }
    if (availability != CatalogueAvailabilityFilter::all) {
        parameters.insert(QStringLiteral("availability"), nameOf(availabilityNames, availability));
    }
    if (image != CatalogueImageFilter::all) {
        parameters.insert(QStringLiteral("image"), nameOf(imageNames, image));
    }
    if (portions != CataloguePortionFilter::all) {
        parameters.insert(QStringLiteral("portions"), nameOf(portionNames, portions));
    }
    if (minPrice) {
        parameters.insert(QStringLiteral("minPrice"), priceBoundText(*minPrice));
    }
    if (maxPrice) {
        parameters.insert(QStringLiteral("maxPrice"), priceBoundText(*maxPrice));
    }
    if (sort != CatalogueSort::menuOrder) {
        parameters.insert(QStringLiteral("sort"), catalogueSortName(sort));
    }
    return parameters;
}

// Starts from a fresh filter and carries over only the search text and the sort, so a field added
// later is cleared unless it is copied here.
CatalogueListingFilter CatalogueListingFilter::clearFilters() const
{
    CatalogueListingFilter cleared;
    cleared.query = query;
    cleared.sort = sort;
    return cleared;
}

// The two price bounds count separately, so a range of 100 to 200 adds 2. Search text and sort add
// nothing, in line with what clearFilters keeps.
int CatalogueListingFilter::activeFilterCount() const
{
    return int(categoryId.has_value()) + int(foodType.has_value())
        + int(availability != CatalogueAvailabilityFilter::all) + int(image != CatalogueImageFilter::all)
        + int(portions != CataloguePortionFilter::all) + int(minPrice.has_value())
        + int(maxPrice.has_value());
}

QList<CatalogueProductEntry> catalogueProductEntries(
    const QList<CatalogSection>& sections, const CatalogueListingFilter& filter)
{
    const QString needle = filter.query.trimmed();
    std::vector<Candidate> kept;
    for (const CatalogSection& section : sections) {
        for (const CatalogItem& item : section.items) {
            // This can differ from item.price: an item priced at 100 whose default portion costs
            // 60 is filtered and sorted as 60.
            const std::optional<double> price = item.defaultPortion().price;
            if (passes(item, section.category, price, filter, needle)) {
                // The lower-case name is made once per kept item, as the comparisons read it
                // repeatedly during the sort.
                kept.push_back({ &item, &section.category, price, item.name.toLower(),
                    filter.sort == CatalogueSort::category ? section.category.name.toLower() : QString() });
            }
        }
    }
    // Stability matters where a sort leaves ties: candidates were collected section by section,
    // and equal ones keep that order.
    std::stable_sort(kept.begin(), kept.end(), orderOf(filter.sort));
    QList<CatalogueProductEntry> entries;
    entries.reserve(qsizetype(kept.size()));
    for (const Candidate& candidate : kept) {
        entries.append({ *candidate.item, *candidate.category });
    }
    return entries;
}

} // namespace dovrenta

// The catalogue listing under load: filtering and sorting a 2,000-item menu
// for one keystroke of the search, and re-delivering the live sections after
// one item is written.
#include "core/database/local_database.h"
#include "features/catalogue/data/catalog_local_rows.h"
#include "features/catalogue/data/catalogue_listing_filter.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

namespace dovrenta {
namespace {

using test::runTask;

constexpr int categoryCount = 20;

CatalogItem menuItem(int number)
{
    const Json portions
        = Json::array({ { { "id", "f" }, { "name", "Full" }, { "price", 100 + number % 300 } },
            { { "id", "h" }, { "name", "Half" }, { "price", 60 + number % 200 } } });
    return CatalogItem::fromJson({ { "id", QStringLiteral("item-%1").arg(number).toStdString() },
        { "category_id", QStringLiteral("cat-%1").arg(number % categoryCount).toStdString() },
        { "name", QStringLiteral("Dish %1 masala").arg(number).toStdString() },
        { "description", "Cooked slowly with onion and tomato" }, { "price", 100 + number % 300 },
        { "food_type", number % 3 == 0 ? "non_veg" : "veg" },
        { "ingredients", Json::array({ "onion", "tomato", "ginger" }) },
        { "portions", number % 2 == 0 ? portions : Json::array() }, { "is_available", number % 10 != 0 },
        { "sort_order", number / categoryCount } });
}

QList<CatalogSection> menu(int items)
{
    QList<CatalogSection> sections;
    for (int index = 0; index < categoryCount; ++index) {
        sections.append(
            { CatalogCategory { QStringLiteral("cat-%1").arg(index), QStringLiteral("Category %1").arg(index),
                  std::nullopt, std::nullopt, std::nullopt, true, index },
                {} });
    }
    for (int number = 0; number < items; ++number) {
        sections[number % categoryCount].items.append(menuItem(number));
    }
    return sections;
}

// One keystroke: the search text grows by a letter, with a food type and a
// price bound set and the price sort, over the whole menu.
void FilterAndSortForOneKeystroke(benchmark::State& state)
{
    const QList<CatalogSection> sections = menu(int(state.range(0)));
    CatalogueListingFilter filter;
    filter.foodType = FoodType::veg;
    filter.maxPrice = 350;
    filter.sort = CatalogueSort::priceAscending;
    const QStringList typed { QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mas"),
        QStringLiteral("masa") };
    std::size_t keystroke = 0;
    for (auto _ : state) {
        filter.query = typed[qsizetype(keystroke++ % std::size_t(typed.size()))];
        benchmark::DoNotOptimize(catalogueProductEntries(sections, filter));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FilterAndSortForOneKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

// The live sections re-delivered after one item of the menu is written.
void RedeliverSectionsAfterOneItemWrite(benchmark::State& state)
{
    const auto database = std::make_shared<LocalDatabase>();
    sql::Batch batch;
    for (const CatalogSection& section : menu(int(state.range(0)))) {
        batch.upsert(categoryToLocal(section.category));
        for (const CatalogItem& item : section.items) {
            batch.upsert(itemToLocal(item));
        }
    }
    runTask(database->connection().batch(std::move(batch)));
    const auto repository
        = std::make_shared<CatalogueRepository>(database, nullptr, nullptr, std::nullopt, true);
    std::size_t deliveries = 0;
    qsizetype delivered = 0;
    const StreamSubscription subscription = repository->watchSections().listen(
        [&](const QList<CatalogSection>& sections) {
            delivered = 0;
            for (const CatalogSection& section : sections) {
                delivered += section.items.size();
            }
            ++deliveries;
        },
        {});
    test::waitUntil([&] { return deliveries == 1; }, std::chrono::seconds(60));
    CatalogItem changed = menuItem(7);
    for (auto _ : state) {
        const std::size_t before = deliveries;
        changed.isAvailable = !changed.isAvailable;
        runTask(database->localCatalogItems().upsert(itemToLocal(changed)));
        test::waitUntil([&] { return deliveries > before; }, std::chrono::seconds(60));
    }
    if (delivered != state.range(0)) {
        state.SkipWithError("the sections lost items");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    runTask(database->localCatalogItems().deleteAll());
    runTask(database->localCatalogCategories().deleteAll());
    runTask(database->close());
}
BENCHMARK(RedeliverSectionsAfterOneItemWrite)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace dovrenta

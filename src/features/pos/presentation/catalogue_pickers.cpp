/*
 * Lets the user pick a catalogue item with one of its portions, or another portion for an item
 * already chosen. The item picker is one sheet with two steps: refresh fills the rows from items
 * until chosen_ is set, and from that item's portions afterwards. A tapped row comes back as an
 * index into the list that refresh stored last, so the rows and that list must keep the same
 * order. Each static pick opens its sheet through the dialogs and waits for the answer callback.
 */
#include "features/pos/presentation/catalogue_pickers.h"

#include "core/localization/app_localization_providers.h"
#include "core/localization/money_text.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/sheet_parts.h"

#include <QLineEdit>

#include <algorithm>

namespace dovrenta {

namespace {

// The item's description, and "Price unknown" when no portion of it has a
// price the POS can charge.
QString itemSubtitle(const AppTranslations& texts, const CatalogItem& item)
{
    const QList<CatalogItemPortion> portions = item.activePortions();
    QStringList parts { item.description.value_or(QString()).trimmed() };
    // An item without active portions counts as unpriced too, since none_of is true for an empty
    // list.
    if (std::none_of(portions.begin(), portions.end(),
            [](const CatalogItemPortion& portion) { return portion.price.has_value(); })) {
        parts.append(catalogPriceText(texts, std::nullopt));
    }
    // Drops a missing or blank description, so that no stray separator is left: "Spicy" without a
    // price gives "Spicy - Price unknown", a blank description just "Price unknown".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

} // namespace

CatalogueItemPickerSheet::CatalogueItemPickerSheet(const AppTranslations& texts, QList<CatalogItem> items,
    std::function<void(CatalogueItemSelection)> answer, QWidget* parent)
    : SearchPickerSheet(texts, texts.t("pos.item.select", "Select Item"),
        texts.t("catalogue.search", "Search catalogue"), parent)
    , texts_(texts)
    , items_(std::move(items))
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("catalogueItemPicker"));
    setEmptyText(texts.t("catalogue.empty.items", "No catalogue items found."));
    connect(this, &SearchPickerSheet::searchChanged, this, &CatalogueItemPickerSheet::refresh);
    // The same signal serves both steps, and chosen_ tells which list the row number belongs to.
    connect(this, &SearchPickerSheet::picked, this, [this](int row) {
        if (chosen_) {
            answer_({ *chosen_, shownPortions_.at(row) });
        } else {
            choose(shownItems_.at(row));
        }
    });
    refresh();
}

// The item is a reference into shownItems_. That list is not rewritten once chosen_ is set,
// because refresh then fills shownPortions_ instead.
void CatalogueItemPickerSheet::choose(const CatalogItem& item)
{
    const QList<CatalogItemPortion> portions = item.activePortions();
    // Exactly one active portion leaves nothing to ask. An item with none goes on to the portion
    // step as well, where the empty text explains the blank list.
    if (portions.size() == 1) {
        answer_({ item, portions.constFirst() });
        return;
    }
    // This has to be set before the search is cleared or refreshed, because refresh chooses its
    // branch by it. Nothing sets it back, so the sheet does not return to the items.
    chosen_ = item;
    header()->setTitle(texts_.t("pos.item.select_portion", "Select Portion"));
    setEmptyText(texts_.t("catalogue.empty.portions", "No portions found."));
    // The item's search text would hide its portions: the portions start
    // unfiltered (clearing the text shows them).
    if (searchText().isEmpty()) {
        // With the search already empty there is no text change to bring the portions up, so they
        // are listed directly.
        refresh();
    } else {
        clearSearch();
    }
}

// Runs on construction, on each search change and on entering the portion step. It stores the
// filtered list first and then builds one row per entry in the same order.
void CatalogueItemPickerSheet::refresh()
{
    QList<PickerRow> rows;
    if (chosen_) {
        shownPortions_ = searchPortions(*chosen_, searchText());
        const QString hint = texts_.t("catalogue.portion.select_hint", "Portions are billed separately");
        for (const CatalogItemPortion& portion : shownPortions_) {
            rows.append({ .icon = AppIcon::restaurantMenu,
                .title = portion.name,
                .subtitle = catalogPriceText(texts_, portion.price) + u" - " + hint });
        }
    } else {
        shownItems_ = searchCatalogueItems(items_, searchText());
        for (const CatalogItem& item : shownItems_) {
            rows.append({ .icon = AppIcon::restaurantMenu,
                .title = item.name,
                .subtitle = itemSubtitle(texts_, item) });
        }
    }
    setRows(std::move(rows));
}

QCoro::Task<std::optional<CatalogueItemSelection>> CatalogueItemPickerSheet::pick(
    ProviderContainer& container, QPointer<QWidget> context, QList<CatalogItem> items)
{
    const AppTranslations texts = translationsFromContext(container);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    // The builder may hold the texts and items by reference, because both live in this coroutine's
    // frame until the sheet is answered.
    auto showing = dialogs->sheet<CatalogueItemSelection>(std::move(context),
        [&texts, &items](SheetAnswer<CatalogueItemSelection> answer) -> QWidget* {
            return new CatalogueItemPickerSheet(texts, items, std::move(answer));
        },
        { .heightFraction = 0.84, .fixedHeight = true });
    co_return co_await std::move(showing);
}

CataloguePortionPickerSheet::CataloguePortionPickerSheet(const AppTranslations& texts,
    const CatalogItem& item, std::optional<QString> currentPortionId, std::function<void(QString)> answer,
    QWidget* parent)
    : SearchPickerSheet(texts, texts.t("pos.item.select_portion", "Select Portion"), QString(), parent)
{
    setObjectName(QStringLiteral("cataloguePortionPicker"));
    header()->setSubtitle(item.name);
    // The rows are set once and not filtered, so a search field would have no effect.
    searchField()->hide();
    const QList<CatalogItemPortion> portions = item.activePortions();
    QList<PickerRow> rows;
    for (const CatalogItemPortion& portion : portions) {
        // Without a current portion the comparison is false for each row, and no row is marked.
        rows.append({ .icon = AppIcon::restaurantMenu,
            .title = portion.name,
            .subtitle = catalogPriceText(texts, portion.price),
            .marked = currentPortionId == portion.id });
    }
    setRows(std::move(rows));
    // The lambda keeps its own copy of the portions in row order, so the row number still finds
    // the right id after the constructor has returned.
    connect(this, &SearchPickerSheet::picked, this,
        [portions, answer = std::move(answer)](int row) { answer(portions.at(row).id); });
}

QCoro::Task<std::optional<QString>> CataloguePortionPickerSheet::pick(ProviderContainer& container,
    QPointer<QWidget> context, CatalogItem item, std::optional<QString> currentPortionId)
{
    const AppTranslations texts = translationsFromContext(container);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto showing = dialogs->sheet<QString>(std::move(context),
        [&texts, &item, &currentPortionId](SheetAnswer<QString> answer) -> QWidget* {
            return new CataloguePortionPickerSheet(texts, item, currentPortionId, std::move(answer));
        },
        { .heightFraction = 0.72 });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_catalogue_pickers.cpp"

#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "features/pos/application/catalogue_item_choice.h"
#include "shared/widgets/search_picker_sheet.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace dovrenta {

// The item picker: the offered items, searchable by name or description; an
// item with one active portion is chosen with one tap, one with several goes
// on to its portions (searchable by name or price).
class CatalogueItemPickerSheet : public SearchPickerSheet {
    Q_OBJECT

public:
    CatalogueItemPickerSheet(const AppTranslations& texts, QList<CatalogItem> items,
        std::function<void(CatalogueItemSelection)> answer, QWidget* parent = nullptr);

    // The chosen item and portion; none when the sheet was closed. `items`
    // are the offered ones (availableCatalogueItems).
    static QCoro::Task<std::optional<CatalogueItemSelection>> pick(
        ProviderContainer& container, QPointer<QWidget> context, QList<CatalogItem> items);

private:
    void choose(const CatalogItem& item);
    void refresh();

    AppTranslations texts_;
    QList<CatalogItem> items_;
    std::optional<CatalogItem> chosen_;
    QList<CatalogItem> shownItems_;
    QList<CatalogItemPortion> shownPortions_;
    std::function<void(CatalogueItemSelection)> answer_;
};

// The portion picker: the active portions of a chosen item, the current one
// marked; it hands back the chosen portion's id.
class CataloguePortionPickerSheet : public SearchPickerSheet {
    Q_OBJECT

public:
    CataloguePortionPickerSheet(const AppTranslations& texts, const CatalogItem& item,
        std::optional<QString> currentPortionId, std::function<void(QString)> answer,
        QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> pick(ProviderContainer& container, QPointer<QWidget> context,
        CatalogItem item, std::optional<QString> currentPortionId);
};

} // namespace dovrenta

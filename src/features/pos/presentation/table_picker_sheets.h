#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "features/pos/application/pos_interactions.h"
#include "features/pos/application/pos_table_picker_filter.h"
#include "shared/widgets/search_picker_sheet.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;

namespace dovrenta {

class AppTranslations;

// The area picker: the areas, searchable by name or floor, each with a
// summary of its tables; the current area is marked.
class AreaPickerSheet : public SearchPickerSheet {
    Q_OBJECT

public:
    AreaPickerSheet(const AppTranslations& texts, QList<DiningArea> areas,
        std::optional<QString> currentAreaId, std::function<void(DiningArea)> answer,
        QWidget* parent = nullptr);

    // The chosen area; none when the sheet was closed.
    static QCoro::Task<std::optional<DiningArea>> pick(ProviderContainer& container,
        QPointer<QWidget> context, QList<DiningArea> areas, std::optional<QString> currentAreaId);

private:
    void refresh();

    AppTranslations texts_;
    QList<DiningArea> areas_;
    std::optional<QString> currentAreaId_;
    QList<DiningArea> shown_;
};

// What the table picker works over, all read when it opens: the areas with
// their tables, the area to start with (none: all), the table chosen on the
// POS, the table of the order the POS edits, and the table locks.
struct PosTablePickerInput {
    QList<DiningArea> areas;
    std::optional<QString> initialAreaId;
    std::optional<QString> currentTableId;
    std::optional<QString> editedOrderTableId;
    PosTableLockState locks;
};

// The table picker closes with a PosTableChoice: the chosen table, or none
// (and changeArea still false) when the user went back to the areas.

// The table picker: every table as a tile with its state, lock and why it
// cannot be taken, with a search, status chips with counts and the area,
// minimum seats and sort selectors. Only selectable tables can be picked.
class TablePickerSheet : public SearchPickerSheet {
    Q_OBJECT

public:
    TablePickerSheet(const AppTranslations& texts, PosTablePickerInput input,
        std::function<void(PosTableChoice)> answer, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<PosTableChoice>> pick(
        ProviderContainer& container, QPointer<QWidget> context, PosTablePickerInput input);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppTranslations texts_;
    PosTablePickerInput input_;
    QList<PosTablePickerEntry> entries_;
    QList<PosTablePickerEntry> shown_;
    std::optional<QString> areaId_;
    PosTableStatusFilter status_ = PosTableStatusFilter::all;
    QList<std::pair<PosTableStatusFilter, QAbstractButton*>> chips_;
    QWidget* selectors_;
    QComboBox* area_;
    QComboBox* seats_;
    QComboBox* sort_;
};

} // namespace dovrenta

#pragma once

#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_records.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace dovrenta {

// One table as the table picker offers it.
struct PosTablePickerEntry {
    DiningTable table;
    QString areaId;
    QString areaName; // "" when the table's area is not among the given areas
    bool isLockedByOther = false;
    std::optional<QString> lockOwner;
    // The POS edits an order and this is the table chosen on it.
    bool isCurrentTable = false;

    // "locked" when another installation holds the table, else its operational state.
    QString pickerState() const;
    // A lock of another installation always blocks; the current table of an
    // edited order may be taken again although it is busy.
    bool isSelectable() const { return !isLockedByOther && (table.isAvailable() || isCurrentTable); }

    bool operator==(const PosTablePickerEntry&) const = default;
};

enum class PosTableStatusFilter {
    all,
    available,
    occupied,
    billingPending,
    readyToFree,
    cleaningPending,
    locked
};
inline constexpr std::array allPosTableStatusFilters { PosTableStatusFilter::all,
    PosTableStatusFilter::available, PosTableStatusFilter::occupied, PosTableStatusFilter::billingPending,
    PosTableStatusFilter::readyToFree, PosTableStatusFilter::cleaningPending, PosTableStatusFilter::locked };
// The picker state a filter accepts; empty for `all`.
QString posTableFilterState(PosTableStatusFilter filter);

enum class PosTableSort {
    recommended,
    nameAscending,
    nameDescending,
    seatsAscending,
    seatsDescending,
    areaAscending,
    status
};
inline constexpr std::array allPosTableSorts { PosTableSort::recommended, PosTableSort::nameAscending,
    PosTableSort::nameDescending, PosTableSort::seatsAscending, PosTableSort::seatsDescending,
    PosTableSort::areaAscending, PosTableSort::status };

// Where a picker state stands in the recommended order: a free table first,
// a locked one after every busy one, an unknown state last.
int posTableRecommendedRank(const QString& pickerState);

// The entries of `tables` (every table of every area, in the areas' order),
// with their area names and locks. `currentTableId` counts only while `editing`.
QList<PosTablePickerEntry> posTablePickerEntries(const QList<DiningTable>& tables,
    const QList<DiningArea>& areas, const PosTableLockState& locks,
    const std::optional<QString>& currentTableId, bool editing);

struct PosTableQuery {
    QString text;
    PosTableSort sort = PosTableSort::recommended;
};

// The entries of `areaId` (all areas when none or empty) with at least
// `minimumSeats` seats whose picker state `status` accepts and that the trimmed
// query finds in the table name, the area name, the picker state or the seat
// count; sorted by the query's sort, ties broken by area name, sort order and
// table name, always ascending.
QList<PosTablePickerEntry> filterAndSortPosTables(const QList<PosTablePickerEntry>& entries,
    const std::optional<QString>& areaId, qint64 minimumSeats, PosTableStatusFilter status,
    const PosTableQuery& query = {});

// The figures of an area's card in the area picker, from all its tables.
struct PosAreaSummary {
    qsizetype available = 0;
    qsizetype total = 0;
    qint64 availableSeats = 0;
    qsizetype billing = 0; // billing pending or ready to free
    qsizetype cleaning = 0;

    static PosAreaSummary of(const DiningArea& area);
    bool operator==(const PosAreaSummary&) const = default;
};

// The areas whose name or floor holds the trimmed text, ignoring case; all for an empty text.
QList<DiningArea> searchPosAreas(const QList<DiningArea>& areas, const QString& text);

} // namespace dovrenta

/*
 * Turns tables, areas and lock state into the rows of a table picker, then narrows and orders
 * them. posTablePickerEntries joins each table to its area name and lock; filterAndSortPosTables
 * takes such entries and judges them by pickerState, so another session's lock overrides the
 * operational state in filter, search and sort alike. The area figures and the area search read
 * DiningArea directly and take no account of locks. Inputs stay unchanged; results are new values.
 */
#include "features/pos/application/pos_table_picker_filter.h"

#include <QHash>

#include <algorithm>

namespace dovrenta {

namespace {

const QString lockedState = QStringLiteral("locked");

// Ignoring case: both lower-cased, then compared by UTF-16 code units.
int compareTexts(const QString& a, const QString& b)
{
    // Digits compare as characters: "Table 10" comes before "Table 2", because "1" sorts below
    // "2".
    return a.toLower().compare(b.toLower(), Qt::CaseSensitive);
}

int compareNumbers(qint64 a, qint64 b)
{
    // Compares instead of subtracting, since a qint64 difference could overflow or lose its sign
    // when narrowed to int.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int comparePrimary(const PosTablePickerEntry& a, const PosTablePickerEntry& b, PosTableSort sort)
{
    switch (sort) {
    case PosTableSort::recommended:
        return compareNumbers(
            posTableRecommendedRank(a.pickerState()), posTableRecommendedRank(b.pickerState()));
    case PosTableSort::nameAscending:
        return compareTexts(a.table.name, b.table.name);
    // Descending orders swap the arguments here rather than negating the final result, which
    // leaves the tie-breakers in compareEntries ascending.
    case PosTableSort::nameDescending:
        return compareTexts(b.table.name, a.table.name);
    case PosTableSort::seatsAscending:
        return compareNumbers(a.table.seatCount, b.table.seatCount);
    case PosTableSort::seatsDescending:
        return compareNumbers(b.table.seatCount, a.table.seatCount);
    case PosTableSort::areaAscending:
        return compareTexts(a.areaName, b.areaName);
    // Alphabetical by state text, unlike the recommended order: "billing_pending" comes before
    // "occupied", and "ready_to_free" comes last of the known states.
    case PosTableSort::status:
        return compareTexts(a.pickerState(), b.pickerState());
    }
    return 0;
}

int compareEntries(const PosTablePickerEntry& a, const PosTablePickerEntry& b, PosTableSort sort)
{
    if (const int primary = comparePrimary(a, b, sort); primary != 0) {
        return primary;
    }
    if (const int area = compareTexts(a.areaName, b.areaName); area != 0) {
        return area;
    }
    if (const int order = compareNumbers(a.table.sortOrder, b.table.sortOrder); order != 0) {
        return order;
    }
    return compareTexts(a.table.name, b.table.name);
}

bool matchesQuery(const PosTablePickerEntry& entry, const QString& query)
{
    // The query must arrive trimmed and lower-cased, as only the entry's side is lowered here.
    // Seat counts match by digits, so "1" finds tables with 1, 10 or 12 seats.
    return query.isEmpty() || entry.table.name.toLower().contains(query)
        || entry.areaName.toLower().contains(query) || entry.pickerState().toLower().contains(query)
        || QString::number(entry.table.seatCount).contains(query);
}

} // namespace

QString PosTablePickerEntry::pickerState() const
{
    return isLockedByOther ? lockedState : table.operationalState;
}

QString posTableFilterState(PosTableStatusFilter filter)
{
    switch (filter) {
    case PosTableStatusFilter::all:
        return {};
    case PosTableStatusFilter::available:
        return QStringLiteral("available");
    case PosTableStatusFilter::occupied:
        return QStringLiteral("occupied");
    case PosTableStatusFilter::billingPending:
        return QStringLiteral("billing_pending");
    case PosTableStatusFilter::readyToFree:
        return QStringLiteral("ready_to_free");
    case PosTableStatusFilter::cleaningPending:
        return QStringLiteral("cleaning_pending");
    case PosTableStatusFilter::locked:
        return lockedState;
    }
    // Reached only by a value outside the enum, which then filters nothing, like `all`.
    return {};
}

int posTableRecommendedRank(const QString& pickerState)
{
    static const QStringList order { QStringLiteral("available"), QStringLiteral("ready_to_free"),
        QStringLiteral("billing_pending"), QStringLiteral("cleaning_pending"), QStringLiteral("occupied"),
        lockedState };
    // The rank is the position in the list: "available" gives 0, "occupied" 4, "locked" 5, and a
    // state not listed gives 6.
    const qsizetype rank = order.indexOf(pickerState);
    return rank < 0 ? int(order.size()) : int(rank);
}

QList<PosTablePickerEntry> posTablePickerEntries(const QList<DiningTable>& tables,
    const QList<DiningArea>& areas, const PosTableLockState& locks,
    const std::optional<QString>& currentTableId, bool editing)
{
    // Indexed once so that each table finds its area name without a scan; if an area id repeats,
    // the later name wins.
    QHash<QString, QString> areaNames;
    for (const DiningArea& area : areas) {
        areaNames.insert(area.id, area.name);
    }
    QList<PosTablePickerEntry> entries;
    entries.reserve(tables.size());
    for (const DiningTable& table : tables) {
        const std::optional<PosTableLock> lock = locks.lockFor(table.id);
        // lockOwner is filled from whatever lock is found, independently of isLockedByOther, so an
        // owner's name alone does not mean the table is blocked.
        entries.append({ .table = table,
            .areaId = table.diningAreaId,
            .areaName = areaNames.value(table.diningAreaId),
            .isLockedByOther = locks.isLockedByOther(table.id),
            .lockOwner = lock ? std::optional(lock->displayOwner()) : std::nullopt,
            .isCurrentTable = editing && currentTableId && *currentTableId == table.id });
    }
    return entries;
}

QList<PosTablePickerEntry> filterAndSortPosTables(const QList<PosTablePickerEntry>& entries,
    const std::optional<QString>& areaId, qint64 minimumSeats, PosTableStatusFilter status,
    const PosTableQuery& query)
{
    // Normalised once for the whole list, in the form matchesQuery expects.
    const QString text = query.text.trimmed().toLower();
    const QString state = posTableFilterState(status);
    QList<PosTablePickerEntry> passed;
    for (const PosTablePickerEntry& entry : entries) {
        if ((areaId && !areaId->isEmpty() && entry.areaId != *areaId) || entry.table.seatCount < minimumSeats
            || (!state.isEmpty() && entry.pickerState() != state) || !matchesQuery(entry, text)) {
            continue;
        }
        passed.append(entry);
    }
    // Entries equal in every compared field keep their incoming order, so the list does not
    // shuffle between calls.
    std::stable_sort(passed.begin(), passed.end(),
        [sort = query.sort](const auto& a, const auto& b) { return compareEntries(a, b, sort) < 0; });
    return passed;
}

PosAreaSummary PosAreaSummary::of(const DiningArea& area)
{
    PosAreaSummary summary;
    summary.total = area.tables.size();
    for (const DiningTable& table : area.tables) {
        // Other states, such as "occupied", count only in the total. Five tables, two available
        // with 4 and 2 seats, one ready to free, one cleaning and one occupied, give total 5,
        // available 2, availableSeats 6, billing 1 and cleaning 1.
        const QString& state = table.operationalState;
        if (state == u"available") {
            ++summary.available;
            summary.availableSeats += table.seatCount;
        } else if (state == u"billing_pending" || state == u"ready_to_free") {
            ++summary.billing;
        } else if (state == u"cleaning_pending") {
            ++summary.cleaning;
        }
    }
    return summary;
}

QList<DiningArea> searchPosAreas(const QList<DiningArea>& areas, const QString& text)
{
    const QString query = text.trimmed().toLower();
    QList<DiningArea> found;
    for (const DiningArea& area : areas) {
        // An area without a floor is searched as if its floor were empty text, so only its name
        // can match a non-empty query.
        if (query.isEmpty() || area.name.toLower().contains(query)
            || area.floor.value_or(QString()).toLower().contains(query)) {
            found.append(area);
        }
    }
    return found;
}

} // namespace dovrenta

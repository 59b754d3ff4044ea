#pragma once

#include "features/pos/data/pos_bill_records.h"
#include "features/pos/data/pos_repository.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QString>

#include <optional>

namespace dovrenta {

// "2026-01-05" for 5 January 2026.
QString historyDateValue(const QDate& date);

// The filters of a table's session history, as the route's query carries them.
struct TableHistoryFilters {
    QString tableId;
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString customer; // as typed

    // Reads "from", "to" (dates as historyDateValue writes them; anything
    // else counts as none) and "customer" from a route's query.
    static TableHistoryFilters fromRoute(const QString& tableId, const QMap<QString, QString>& query);

    // The history's request: the customer trimmed, the dates as date texts,
    // each empty when not set.
    TableSessionQuery listKey() const;
    // The route's query: only the filters that are set; a blank customer is left out.
    QMap<QString, QString> routeQuery() const;

    bool operator==(const TableHistoryFilters&) const = default;
};

// The dates a history date picker offers and opens at: from `earliest` (else
// 1 January 2020) to `today`, opening at the field's date, else `earliest`,
// else today. A date outside the range (a from date in the future taken from
// a link, a to date before a later chosen from date) opens at the nearest
// end, and an `earliest` after today narrows the range to today.
struct HistoryDateBounds {
    QDate first;
    QDate initial;
    QDate last;

    static HistoryDateBounds of(
        const std::optional<QDate>& value, const std::optional<QDate>& earliest, const QDate& today);

    bool operator==(const HistoryDateBounds&) const = default;
};

// When a session ran, in the machine's local time: "<date> - <start time>",
// with " to <end time>" when it ended; `unknown` without a start.
QString historySessionRange(
    const TableSessionSummary& session, const QLocale& locale, const QString& unknown);

} // namespace dovrenta

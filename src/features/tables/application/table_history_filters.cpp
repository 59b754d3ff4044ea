/*
 * Turns a table's history filters from route texts into typed values and back, and prepares the
 * dates and texts that the history shows. Reading and writing share one date format, so a date
 * written by routeQuery is read back unchanged by fromRoute. The customer is kept as typed and
 * trimmed only in listKey, on which routeQuery builds, so the link and the request carry the same
 * values.
 */
#include "features/tables/application/table_history_filters.h"

#include <algorithm>

namespace dovrenta {

namespace {

constexpr char dateFormat[] = "yyyy-MM-dd";

std::optional<QDate> readDate(const QMap<QString, QString>& query, const QString& key)
{
    const auto found = query.find(key);
    if (found == query.end()) {
        return std::nullopt;
    }
    // Surrounding spaces are accepted; a date that does not exist, such as "2026-02-30", parses as
    // invalid and so sets no filter.
    const QDate date = QDate::fromString(found->trimmed(), QString::fromLatin1(dateFormat));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString dateOrEmpty(const std::optional<QDate>& date)
{
    return date ? historyDateValue(*date) : QString();
}

} // namespace

QString historyDateValue(const QDate& date)
{
    return date.toString(QString::fromLatin1(dateFormat));
}

TableHistoryFilters TableHistoryFilters::fromRoute(
    const QString& tableId, const QMap<QString, QString>& query)
{
    return { .tableId = tableId,
        .from = readDate(query, QStringLiteral("from")),
        .to = readDate(query, QStringLiteral("to")),
        .customer = query.value(QStringLiteral("customer")) };
}

TableSessionQuery TableHistoryFilters::listKey() const
{
    return {
        .tableId = tableId, .from = dateOrEmpty(from), .to = dateOrEmpty(to), .customer = customer.trimmed()
    };
}

QMap<QString, QString> TableHistoryFilters::routeQuery() const
{
    const TableSessionQuery key = listKey();
    QMap<QString, QString> query;
    for (const auto& [name, value] :
        { std::pair { QStringLiteral("from"), key.from }, std::pair { QStringLiteral("to"), key.to },
            std::pair { QStringLiteral("customer"), key.customer } }) {
        if (!value.isEmpty()) {
            query.insert(name, value);
        }
    }
    return query;
}

HistoryDateBounds HistoryDateBounds::of(
    const std::optional<QDate>& value, const std::optional<QDate>& earliest, const QDate& today)
{
    const QDate last = today;
    // std::clamp needs first <= last. With today 2026-01-05 and `earliest` 2026-01-10, `first`
    // becomes 2026-01-05, and the picker opens there as well.
    const QDate first = std::min(earliest.value_or(QDate(2020, 1, 1)), last);
    const QDate wanted = value.value_or(earliest.value_or(today));
    return { first, std::clamp(wanted, first, last), last };
}

QString historySessionRange(const TableSessionSummary& session, const QLocale& locale, const QString& unknown)
{
    if (!session.startedAt || !session.startedAt->isValid()) {
        return unknown;
    }
    const QDateTime start = session.startedAt->toLocalTime();
    // Weekday, abbreviated month and day, without the year.
    QString range = locale.toString(start.date(), QStringLiteral("ddd, MMM d")) + u" - "
        + locale.toString(start.time(), QLocale::ShortFormat);
    if (session.endedAt && session.endedAt->isValid()) {
        // The end adds only its time, so a session that runs past midnight still shows just the
        // start's date.
        range += u" to " + locale.toString(session.endedAt->toLocalTime().time(), QLocale::ShortFormat);
    }
    return range;
}

} // namespace dovrenta

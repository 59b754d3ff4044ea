#include "features/reports/data/report_timeframe.h"

#include <QLocale>

namespace dovrenta {

QString reportTimeframeLabel(ReportTimeframe timeframe)
{
    switch (timeframe) {
    case ReportTimeframe::yearly:
        return QStringLiteral("Yearly");
    case ReportTimeframe::quarterly:
        return QStringLiteral("Quarterly");
    case ReportTimeframe::monthly:
        return QStringLiteral("Monthly");
    case ReportTimeframe::weekly:
        return QStringLiteral("Weekly");
    case ReportTimeframe::daily:
        return QStringLiteral("Daily");
    case ReportTimeframe::custom:
        return QStringLiteral("Custom");
    }
    return QStringLiteral("Daily");
}

QString reportTimeframeKey(ReportTimeframe timeframe)
{
    return u"reports.timeframe." + reportTimeframeLabel(timeframe).toLower();
}

ReportRange reportRange(ReportTimeframe timeframe, const QDate& reference, const QDate& rangeEnd)
{
    const int year = reference.year();
    switch (timeframe) {
    case ReportTimeframe::yearly:
        return { QDate(year, 1, 1), QDate(year, 12, 31) };
    case ReportTimeframe::quarterly: {
        const QDate first(year, (reference.month() - 1) / 3 * 3 + 1, 1);
        return { first, first.addMonths(3).addDays(-1) };
    }
    case ReportTimeframe::monthly: {
        const QDate first(year, reference.month(), 1);
        return { first, first.addMonths(1).addDays(-1) };
    }
    case ReportTimeframe::weekly: {
        const QDate monday = reference.addDays(1 - reference.dayOfWeek());
        return { monday, monday.addDays(6) };
    }
    case ReportTimeframe::daily:
        return { reference, reference };
    case ReportTimeframe::custom:
        return { reference, rangeEnd };
    }
    return { reference, reference };
}

QString reportRangeLabel(const ReportRange& range, const QLocale& locale)
{
    const QString format = QStringLiteral("dd MMM yyyy");
    if (range.start == range.end) {
        return locale.toString(range.start, format);
    }
    return locale.toString(range.start, format) + u" - " + locale.toString(range.end, format);
}

} // namespace dovrenta

#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>

namespace dovrenta {

// The spans a report covers, in the order of the timeframe menu.
enum class ReportTimeframe { yearly, quarterly, monthly, weekly, daily, custom };

inline constexpr std::array allReportTimeframes { ReportTimeframe::yearly, ReportTimeframe::quarterly,
    ReportTimeframe::monthly, ReportTimeframe::weekly, ReportTimeframe::daily, ReportTimeframe::custom };

// The first and last day of a report, both included.
struct ReportRange {
    QDate start;
    QDate end;

    bool operator==(const ReportRange&) const = default;
};

// The English label of the menu ("Yearly" ...) and its translation key
// ("reports.timeframe.yearly" ...).
QString reportTimeframeLabel(ReportTimeframe timeframe);
QString reportTimeframeKey(ReportTimeframe timeframe);

// The days of `timeframe` around `reference`: its year, quarter, month, week
// (Monday to Sunday) or the day itself; for custom, `reference` to `rangeEnd`.
ReportRange reportRange(ReportTimeframe timeframe, const QDate& reference, const QDate& rangeEnd);

// "dd MMM yyyy" in `locale`'s month names, or "<start> - <end>" when the
// range spans several days.
QString reportRangeLabel(const ReportRange& range, const QLocale& locale);

} // namespace dovrenta

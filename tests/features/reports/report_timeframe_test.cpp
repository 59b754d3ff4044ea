#include "features/reports/data/report_timeframe.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(ReportTimeframeTest, RangesAroundTheReferenceDate)
{
    const QDate unused;
    const struct {
        ReportTimeframe timeframe;
        QDate reference;
        QDate rangeEnd;
        ReportRange expected;
        const char* label;
    } cases[] = {
        // A Sunday closes the week that began six days earlier.
        { ReportTimeframe::weekly, QDate(2026, 3, 15), unused, { QDate(2026, 3, 9), QDate(2026, 3, 15) },
            "09 Mar 2026 - 15 Mar 2026" },
        { ReportTimeframe::weekly, QDate(2026, 3, 9), unused, { QDate(2026, 3, 9), QDate(2026, 3, 15) },
            "09 Mar 2026 - 15 Mar 2026" },
        // A week across the turn of the year.
        { ReportTimeframe::weekly, QDate(2026, 1, 1), unused, { QDate(2025, 12, 29), QDate(2026, 1, 4) },
            "29 Dec 2025 - 04 Jan 2026" },
        { ReportTimeframe::quarterly, QDate(2025, 11, 15), unused,
            { QDate(2025, 10, 1), QDate(2025, 12, 31) }, "01 Oct 2025 - 31 Dec 2025" },
        { ReportTimeframe::quarterly, QDate(2024, 2, 10), unused, { QDate(2024, 1, 1), QDate(2024, 3, 31) },
            "01 Jan 2024 - 31 Mar 2024" },
        { ReportTimeframe::quarterly, QDate(2026, 6, 30), unused, { QDate(2026, 4, 1), QDate(2026, 6, 30) },
            "01 Apr 2026 - 30 Jun 2026" },
        // Leap years: 2024 and 2000 have a 29 February, 2100 and 2026 not.
        { ReportTimeframe::monthly, QDate(2024, 2, 3), unused, { QDate(2024, 2, 1), QDate(2024, 2, 29) },
            "01 Feb 2024 - 29 Feb 2024" },
        { ReportTimeframe::monthly, QDate(2000, 2, 3), unused, { QDate(2000, 2, 1), QDate(2000, 2, 29) },
            "01 Feb 2000 - 29 Feb 2000" },
        { ReportTimeframe::monthly, QDate(2100, 2, 3), unused, { QDate(2100, 2, 1), QDate(2100, 2, 28) },
            "01 Feb 2100 - 28 Feb 2100" },
        { ReportTimeframe::monthly, QDate(2026, 2, 28), unused, { QDate(2026, 2, 1), QDate(2026, 2, 28) },
            "01 Feb 2026 - 28 Feb 2026" },
        { ReportTimeframe::yearly, QDate(2024, 2, 29), unused, { QDate(2024, 1, 1), QDate(2024, 12, 31) },
            "01 Jan 2024 - 31 Dec 2024" },
        { ReportTimeframe::daily, QDate(2024, 2, 29), unused, { QDate(2024, 2, 29), QDate(2024, 2, 29) },
            "29 Feb 2024" },
        { ReportTimeframe::custom, QDate(2026, 3, 3), QDate(2026, 3, 5),
            { QDate(2026, 3, 3), QDate(2026, 3, 5) }, "03 Mar 2026 - 05 Mar 2026" },
        { ReportTimeframe::custom, QDate(2026, 3, 3), QDate(2026, 3, 3),
            { QDate(2026, 3, 3), QDate(2026, 3, 3) }, "03 Mar 2026" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(reportTimeframeLabel(c.timeframe).toStdString() + " " + c.label);
        const ReportRange range = reportRange(c.timeframe, c.reference, c.rangeEnd);
        EXPECT_EQ(range.start, c.expected.start);
        EXPECT_EQ(range.end, c.expected.end);
        EXPECT_EQ(reportRangeLabel(range, QLocale::c()), QString::fromUtf8(c.label));
    }
}

} // namespace
} // namespace dovrenta

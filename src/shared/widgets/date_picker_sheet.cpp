#include "shared/widgets/date_picker_sheet.h"

#include "core/localization/app_translations.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/sheet_parts.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

// The calendar in the theme's colours: its month bar as a quiet surface, the
// weekend like the other days, and the days outside its range faded.
void styleCalendar(QCalendarWidget* calendar)
{
    const ThemeColors& colors = ThemeColors::of(calendar);
    QColor fadedColour = colors.onSurface;
    fadedColour.setAlphaF(0.38f);
    QTextCharFormat faded;
    faded.setForeground(fadedColour);
    // The days around the range that its first and last months show.
    const QDate first = calendar->minimumDate();
    for (QDate day = first.addDays(-first.day() - 7); day < first; day = day.addDays(1)) {
        calendar->setDateTextFormat(day, faded);
    }
    const QDate last = calendar->maximumDate();
    const QDate shownUntil = last.addDays(last.daysInMonth() - last.day() + 14);
    for (QDate day = last.addDays(1); day <= shownUntil; day = day.addDays(1)) {
        calendar->setDateTextFormat(day, faded);
    }
    QTextCharFormat weekend;
    weekend.setForeground(colors.onSurface);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background: %1; border-radius: 12px; }"
                       "#qt_calendar_navigationbar QToolButton { color: %2; font-weight: bold; }")
            .arg(colors.surfaceContainerHigh.name(), colors.onSurface.name()));
}

// The days chosen so far shaded, and today's business date in bold, underlined.
void markDays(QCalendarWidget* calendar, const DatePickerRequest& request)
{
    const ThemeColors& colors = ThemeColors::of(calendar);
    if (request.chosenFrom.isValid() && request.chosenTo.isValid()) {
        QTextCharFormat chosen;
        chosen.setBackground(colors.primaryContainer);
        chosen.setForeground(colors.onPrimaryContainer);
        for (QDate day = request.chosenFrom; day <= request.chosenTo; day = day.addDays(1)) {
            calendar->setDateTextFormat(day, chosen);
        }
    }
    const QDate today = BusinessClock::businessDate(Clock::current().now());
    QTextCharFormat marked = calendar->dateTextFormat(today);
    marked.setFontWeight(QFont::Bold);
    marked.setFontUnderline(true);
    if (!marked.hasProperty(QTextFormat::ForegroundBrush)) {
        marked.setForeground(colors.primary);
    }
    calendar->setDateTextFormat(today, marked);
}

} // namespace

DatePickerSheet::DatePickerSheet(const AppTranslations& texts, const DatePickerRequest& request,
    SheetAnswer<QDate> answer, QWidget* parent)
    : QWidget(parent)
    , calendar_(new QCalendarWidget)
    , select_(new QPushButton(texts.t("common.select", "Select")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);
    column->addWidget(new SheetHeader(texts, request.title));
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setGridVisible(false);
    calendar_->setMinimumSize(320, 300);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The locale first: its first day of the week moves the days between the
    // columns, and the highlighted cell would no longer be the selected date.
    calendar_->setLocale(QLocale(texts.localeCode()));
    calendar_->setDateRange(request.first, request.last);
    calendar_->setSelectedDate(std::clamp(request.initial, request.first, request.last));
    styleCalendar(calendar_);
    markDays(calendar_, request);
    column->addWidget(calendar_);
    select_->setObjectName(QStringLiteral("datePickerSelect"));
    setButtonStyle(select_, ButtonStyle::filled);
    column->addWidget(select_);
    const auto pick = [this, answer] { answer(calendar_->selectedDate()); };
    connect(calendar_, &QCalendarWidget::activated, this, pick);
    connect(calendar_, &QCalendarWidget::clicked, this, pick);
    connect(select_, &QPushButton::clicked, this, pick);
}

QCoro::Task<std::optional<QDate>> pickDate(
    Dialogs& dialogs, AppTranslations texts, QPointer<QWidget> context, DatePickerRequest request)
{
    auto asking = dialogs.sheet<QDate>(
        std::move(context),
        [texts, request](SheetAnswer<QDate> answer) { return new DatePickerSheet(texts, request, answer); },
        SheetOptions { .maxWidth = 420 });
    co_return co_await std::move(asking);
}

} // namespace dovrenta

#include "moc_date_picker_sheet.cpp"

#include "shared/widgets/date_picker_sheet.h"

#include "app/theme/theme_style.h"
#include "core/localization/app_translations.h"
#include "shared/widgets/sheet_parts.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

DatePickerSheet::DatePickerSheet(const AppTranslations& texts, const DatePickerRequest& request,
    SheetAnswer<QDate> answer, QWidget* parent)
    : QWidget(parent)
    , calendar_(new QCalendarWidget)
    , select_(new QPushButton(texts.t("common.select", "Select")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetHeader(texts, request.title));
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setDateRange(request.first, request.last);
    calendar_->setSelectedDate(std::clamp(request.initial, request.first, request.last));
    calendar_->setLocale(QLocale(texts.localeCode()));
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
    Dialogs& dialogs, const AppTranslations& texts, QPointer<QWidget> context, DatePickerRequest request)
{
    auto asking = dialogs.sheet<QDate>(
        std::move(context),
        [texts, request](SheetAnswer<QDate> answer) { return new DatePickerSheet(texts, request, answer); },
        SheetOptions { .maxWidth = 420 });
    co_return co_await std::move(asking);
}

} // namespace dovrenta

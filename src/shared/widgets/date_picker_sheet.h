#pragma once

#include "shared/widgets/dialogs.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QPushButton;

namespace dovrenta {

class AppTranslations;

// The dates a picker offers, from `first` to `last`, the one it opens at, and
// the days chosen so far (from `chosenFrom` to `chosenTo`; none when invalid).
struct DatePickerRequest {
    QString title;
    QDate first;
    QDate initial;
    QDate last;
    QDate chosenFrom = {};
    QDate chosenTo = {};
};

// A calendar in a sheet: a click on a day or "Select" picks the highlighted
// day; Enter on the calendar does the same. Days outside the range cannot
// be chosen; a date to open at outside it opens at the nearest end. The days
// chosen so far are shaded, and the business day (India's) is marked as today.
class DatePickerSheet : public QWidget {
    Q_OBJECT

public:
    DatePickerSheet(const AppTranslations& texts, const DatePickerRequest& request, SheetAnswer<QDate> answer,
        QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* selectButton() const { return select_; }

private:
    QCalendarWidget* calendar_;
    QPushButton* select_;
};

// Asks for a date over `context`; none when the sheet is closed without one.
QCoro::Task<std::optional<QDate>> pickDate(
    Dialogs& dialogs, AppTranslations texts, QPointer<QWidget> context, DatePickerRequest request);

} // namespace dovrenta

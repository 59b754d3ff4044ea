#pragma once

#include "shared/widgets/picker_list.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace dovrenta {

class AppTranslations;
class SheetHeader;

// A searchable picker sheet: a header (SheetHeader), a search field with a
// clear action, and below them either the rows (a PickerList) or a card with
// the empty text. Pickers derive from it and fill the rows on every change
// of the search text. Enter in the search field picks the only row shown.
class SearchPickerSheet : public QWidget {
    Q_OBJECT

public:
    SearchPickerSheet(const AppTranslations& texts, const QString& title, const QString& searchLabel,
        QWidget* parent = nullptr);

    SheetHeader* header() const { return header_; }
    void setEmptyText(const QString& text);
    // The rows to show; the empty text when there are none.
    void setRows(QList<PickerRow> rows);
    // A progress ring in place of the rows until the next setRows.
    void showLoading();

    // The search text as typed (pickers trim it).
    QString searchText() const;
    void clearSearch();

    QLineEdit* searchField() const { return search_; }
    PickerList* list() const { return list_; }
    // Where actions under the empty text go.
    QBoxLayout* emptyActions() const { return emptyActions_; }
    // Where content between the search field and the rows goes.
    QBoxLayout* aboveRows() const { return above_; }

Q_SIGNALS:
    void searchChanged(const QString& text);
    void picked(int row);

private:
    SheetHeader* header_;
    QLineEdit* search_;
    QBoxLayout* above_;
    QStackedWidget* body_;
    QLabel* empty_;
    QBoxLayout* emptyActions_;
    PickerList* list_;
};

} // namespace dovrenta

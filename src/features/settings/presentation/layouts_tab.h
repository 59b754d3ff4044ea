#pragma once

#include "features/pos/data/pos_records.h"
#include "shared/widgets/app_screen.h"

class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace dovrenta {

// The dining areas with their tables, and the dialogs that add and edit them.
// Every change is sent at once; after it the list and the POS load again.
class LayoutsTab : public AppScreen {
    Q_OBJECT

public:
    explicit LayoutsTab(ShellServices& shell, QWidget* parent = nullptr);

    QLabel* errorText() const { return errorText_; }
    QPushButton* addAreaButton() const { return addArea_; }
    // The dialogs; the one open now is a child of this tab.
    QDialog* openAreaDialog(const std::optional<DiningArea>& area);
    QDialog* openTableDialog(const DiningArea& area, const std::optional<DiningTable>& table);

protected:
    void retranslate() override;

private:
    void show(const AsyncValue<QList<DiningArea>>& areas);
    void showAreas(const QList<DiningArea>& areas);
    // The failed load, in the current language.
    void showFailure();
    QWidget* areaCard(const DiningArea& area);
    QWidget* tableRow(const DiningArea& area, const DiningTable& table);
    // Runs `save` from `dialog`: the dialog closes once it succeeded and
    // stays as typed when it failed.
    void saveFrom(QDialog* dialog, QPushButton* saveButton, QCoro::Task<> save);

    QStackedWidget* states_;
    QLabel* errorText_;
    QPushButton* tryAgain_;
    QPushButton* addArea_;
    QLabel* empty_;
    QWidget* cards_;
    QVBoxLayout* cardColumn_;
    QList<DiningArea> shown_;
    std::exception_ptr failure_;
};

} // namespace dovrenta

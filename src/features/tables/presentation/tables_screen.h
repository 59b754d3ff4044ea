#pragma once

#include "core/state/async_value.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_records.h"
#include "features/tables/application/table_status_rules.h"
#include "shared/widgets/app_screen.h"

#include <optional>

class QVBoxLayout;

namespace dovrenta {

class AsyncView;
class TableStatusCard;

// The tables of the restaurant ("tables"), one dining area at a time: a card
// per table with its status, and the status moves the user may make by
// permission and the store's cleaning rule. Tables that another session is
// taking an order at show as locked, following the lock controller.
class TablesScreen : public AppScreen {
    Q_OBJECT

public:
    // From this content width the cards stand in a grid.
    static constexpr int gridMinWidth = 760;

    TablesScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    AsyncView* view() const { return view_; }
    QList<TableStatusCard*> cards() const;
    bool isGrid() const { return columns_ > 0; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBootstrap(const AsyncValue<PosBootstrap>& bootstrap);
    void rebuild();
    // What holds the keyboard among the shown cards and chips, to hand it to
    // their new copies after a rebuild.
    struct KeptFocus {
        std::optional<QString> tableId;
        bool onEditButton = false;
        bool onAreaChip = false;
    };
    KeptFocus keptFocus() const;
    void restoreFocus(const KeptFocus& kept);
    QWidget* areaSelector(const DiningArea& selected);
    QWidget* areaTables(const DiningArea& area);
    // Columns of the grid for the content's width; 0 for one column.
    int columnsForWidth() const;
    void editStatus(const DiningTable& table, const QList<TableStatusAction>& actions);

    AsyncView* view_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* shown_ = nullptr;
    std::optional<PosBootstrap> bootstrap_;
    std::optional<QString> selectedAreaId_;
    PosTableLockState locks_;
    bool requireCleaning_ = false;
    int columns_ = 0;
};

} // namespace dovrenta

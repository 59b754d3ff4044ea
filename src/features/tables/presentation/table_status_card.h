#pragma once

#include "core/localization/app_translations.h"
#include "features/tables/application/table_status_rules.h"
#include "shared/widgets/card_button.h"

class QPushButton;

namespace dovrenta {

class TintedChip;

// What a table's card is drawn from.
struct TableCardInput {
    DiningTable table;
    std::optional<PosTableLock> lock;
    QString ownSessionId;
    bool requireCleaning = false;
    TablePermissions permissions;
};

// One table on the tables screen: its icon, name and seats, its status chip
// ("locked" while another session takes an order at it), a comment and
// "Edit status" when the user may move it somewhere. A click on the card
// outside that button opens the table (clicked()).
class TableStatusCard : public CardButton {
    Q_OBJECT

public:
    TableStatusCard(const AppTranslations& texts, TableCardInput input, QWidget* parent = nullptr);

    const DiningTable& table() const { return input_.table; }
    const QList<TableStatusAction>& actions() const { return actions_; }
    TintedChip* statusChip() const { return chip_; }
    QString comment() const;
    // Null when the card offers no move.
    QPushButton* editButton() const { return edit_; }

Q_SIGNALS:
    void editStatusRequested();

private:
    TableCardInput input_;
    QList<TableStatusAction> actions_;
    TintedChip* chip_;
    QLabel* comment_;
    QPushButton* edit_ = nullptr;
};

} // namespace dovrenta

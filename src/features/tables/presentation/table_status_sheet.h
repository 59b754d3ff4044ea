#pragma once

#include "core/localization/app_translations.h"
#include "features/tables/application/table_status_rules.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

namespace dovrenta {

class ChoiceTile;

// The sheet of a table's status moves: the table, its current status, the
// cleaning hint when the store requires cleaning, and one tile per move; a
// tile answers its move.
class TableStatusSheet : public QWidget {
    Q_OBJECT

public:
    TableStatusSheet(const AppTranslations& texts, const DiningTable& table,
        const QList<TableStatusAction>& actions, bool requireCleaning, SheetAnswer<TableStatusAction> answer,
        QWidget* parent = nullptr);

    const QList<ChoiceTile*>& tiles() const { return tiles_; }

    // Opens the sheet over `context`; the chosen move, none when closed otherwise.
    static QCoro::Task<std::optional<TableStatusAction>> choose(Dialogs& dialogs, AppTranslations texts,
        QPointer<QWidget> context, DiningTable table, QList<TableStatusAction> actions, bool requireCleaning);

private:
    QList<ChoiceTile*> tiles_;
};

} // namespace dovrenta

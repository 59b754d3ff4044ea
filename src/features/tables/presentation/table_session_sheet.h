#pragma once

#include "core/localization/app_translations.h"
#include "core/state/async_value.h"
#include "core/state/providers.h"
#include "features/pos/data/pos_repository.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;
class QLabel;

namespace dovrenta {

class ConsumerScope;

// The orders and bills of one past session of a table: each order with its
// lines, then the number of bills and the session's total. It loads the
// session's details once; opening it again shows the earlier answer.
class TableSessionSheet : public QWidget {
    Q_OBJECT

public:
    TableSessionSheet(ProviderContainer& container, const AppTranslations& texts, TableSessionKey key,
        const QString& customerTitle, QWidget* parent = nullptr);

    // Opens the sheet over `context`; completes when it closes.
    static QCoro::Task<> open(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
        AppTranslations texts, QPointer<QWidget> context, TableSessionKey key, QString customerTitle);

private:
    void showDetails(const AsyncValue<TableSessionDetails>& details);

    ConsumerScope* scope_;
    AppTranslations texts_;
    QStackedWidget* states_;
    QLabel* error_;
    QVBoxLayout* orders_;
};

} // namespace dovrenta

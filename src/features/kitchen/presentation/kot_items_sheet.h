#pragma once

#include "core/localization/app_translations.h"
#include "features/kitchen/data/kitchen_repository.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace dovrenta {

// The items of one ticket, each with a check box that saves at once whether
// the kitchen has prepared it (not the ticket's status). One check is saved at
// a time; the ticket the service answers replaces the one shown and the board
// reloads. A failed save leaves the item as it was.
class KotItemsSheet : public QWidget {
    Q_OBJECT

public:
    KotItemsSheet(ProviderContainer& container, const AppTranslations& texts, KotTicket ticket,
        QWidget* parent = nullptr);

    const KotTicket& ticket() const { return ticket_; }
    QList<QCheckBox*> checks() const { return checks_; }
    std::optional<qsizetype> savingIndex() const { return saving_; }

    // Opens the sheet over `context`; completes when it closes.
    static QCoro::Task<> open(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
        AppTranslations texts, QPointer<QWidget> context, KotTicket ticket);

private:
    void showItems();
    void setPrepared(qsizetype index, bool prepared);

    ProviderContainer& container_;
    AppTranslations texts_;
    KotTicket ticket_;
    std::optional<qsizetype> saving_;
    std::optional<qsizetype> focusIndex_;
    QVBoxLayout* rows_;
    QList<QCheckBox*> checks_;
};

} // namespace dovrenta

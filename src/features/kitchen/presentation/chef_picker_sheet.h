#pragma once

#include "core/localization/app_translations.h"
#include "core/state/async_value.h"
#include "features/kitchen/data/kitchen_repository.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

class QVBoxLayout;

namespace dovrenta {

// "Assign chef": the chefs of kitchenChefsProvider, loading, its failure, "No
// active chefs found." or one row per chef with the name and mobile number.
// A chosen row answers that chef.
class ChefPickerSheet : public QWidget {
    Q_OBJECT

public:
    ChefPickerSheet(ProviderContainer& container, const AppTranslations& texts,
        SheetAnswer<KitchenStaff> answer, QWidget* parent = nullptr);

    // The chef chosen over `context`; none when the sheet was closed.
    static QCoro::Task<std::optional<KitchenStaff>> choose(ProviderContainer& container,
        std::shared_ptr<Dialogs> dialogs, AppTranslations texts, QPointer<QWidget> context);

private:
    void showChefs(const AsyncValue<QList<KitchenStaff>>& chefs);

    AppTranslations texts_;
    SheetAnswer<KitchenStaff> answer_;
    QVBoxLayout* rows_;
};

} // namespace dovrenta

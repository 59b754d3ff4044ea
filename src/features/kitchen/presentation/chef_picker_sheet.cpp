#include "features/kitchen/presentation/chef_picker_sheet.h"

#include "core/localization/failure_text.h"
#include "core/state/consumer_scope.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/sheet_parts.h"
#include "shared/widgets/widget_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

ChefPickerSheet::ChefPickerSheet(ProviderContainer& container, const AppTranslations& texts,
    SheetAnswer<KitchenStaff> answer, QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("chefPickerSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);
    column->addWidget(new SheetHeader(texts, texts.t("kitchen.assign_chef", "Assign chef")));
    auto* rows = new QWidget;
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    column->addWidget(rows);
    column->addStretch(1);
    auto* scope = new ConsumerScope(container, this);
    scope->bind(
        kitchenChefsProvider, [this](const AsyncValue<QList<KitchenStaff>>& chefs) { showChefs(chefs); });
}

void ChefPickerSheet::showChefs(const AsyncValue<QList<KitchenStaff>>& chefs)
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (chefs.isLoading() && !chefs.hasValue()) {
        rows_->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
        return;
    }
    if (chefs.hasError()) {
        rows_->addWidget(
            wrappedLabel(failureText(texts_, chefs.error()), TextStyle::bodyMedium, TextTone::error));
        return;
    }
    if (chefs.value().isEmpty()) {
        rows_->addWidget(wrappedLabel(texts_.t("kitchen.chefs.empty", "No active chefs found."),
            TextStyle::bodyMedium, TextTone::variant));
        return;
    }
    for (const KitchenStaff& chef : chefs.value()) {
        const QString label = chef.mobileNumber.isEmpty() ? chef.name : chef.name + u'\n' + chef.mobileNumber;
        rows_->addWidget(styledButton(
            label, AppIcon::person, ButtonStyle::outlined, "chefRow", [this, chef] { answer_(chef); }));
    }
}

QCoro::Task<std::optional<KitchenStaff>> ChefPickerSheet::choose(ProviderContainer& container,
    std::shared_ptr<Dialogs> dialogs, AppTranslations texts, QPointer<QWidget> context)
{
    auto showing = dialogs->sheet<KitchenStaff>(
        std::move(context), [&container, texts](SheetAnswer<KitchenStaff> answer) {
            return new ChefPickerSheet(container, texts, std::move(answer));
        });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_chef_picker_sheet.cpp"

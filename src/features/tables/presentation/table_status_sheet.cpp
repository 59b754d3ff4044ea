#include "features/tables/presentation/table_status_sheet.h"

#include "features/tables/presentation/table_status_texts.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/sheet_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int sheetMaxWidth = 560;

} // namespace

TableStatusSheet::TableStatusSheet(const AppTranslations& texts, const DiningTable& table,
    const QList<TableStatusAction>& actions, bool requireCleaning, SheetAnswer<TableStatusAction> answer,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tableStatusSheet"));
    auto* column = new QVBoxLayout(this);
    // The inner padding of the other sheets.
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    auto* header = new SheetHeader(
        texts, texts.t("tables.edit_named", "Edit {table}").replace(QStringLiteral("{table}"), table.name));
    header->setSubtitle(texts.t("tables.current_status", "Current status: {status}")
                            .replace(QStringLiteral("{status}"),
                                statusValueLabel(texts, QStringLiteral("table.status"), table.status)));
    column->addWidget(header);
    if (requireCleaning) {
        auto* hint = new QLabel(texts.t("tables.cleaning_required_hint",
            "Cleaning is required before occupied or billed tables can be marked free."));
        hint->setObjectName(QStringLiteral("cleaningHint"));
        hint->setWordWrap(true);
        setTextStyle(hint, TextStyle::bodyMedium, TextTone::variant);
        column->addWidget(hint);
    }
    for (const TableStatusAction& action : actions) {
        auto* tile = new ChoiceTile(tableActionIcon(action), tableActionTitle(texts, action),
            statusValueLabel(texts, QStringLiteral("table.status"), action.targetStatus));
        tile->setObjectName(QStringLiteral("tableStatusAction"));
        connect(tile, &ChoiceTile::clicked, this, [answer, action] { answer(action); });
        tiles_.append(tile);
        column->addWidget(tile);
    }
}

QCoro::Task<std::optional<TableStatusAction>> TableStatusSheet::choose(Dialogs& dialogs,
    AppTranslations texts, QPointer<QWidget> context, DiningTable table, QList<TableStatusAction> actions,
    bool requireCleaning)
{
    auto asking = dialogs.sheet<TableStatusAction>(
        std::move(context),
        [texts, table, actions, requireCleaning](SheetAnswer<TableStatusAction> answer) {
            return new TableStatusSheet(texts, table, actions, requireCleaning, std::move(answer));
        },
        SheetOptions { .maxWidth = sheetMaxWidth });
    co_return co_await std::move(asking);
}

} // namespace dovrenta

#include "moc_table_status_sheet.cpp"

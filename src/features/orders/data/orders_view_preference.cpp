#include "features/orders/data/orders_view_preference.h"

#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"

namespace dovrenta {

namespace {

QString key()
{
    return QString::fromLatin1(OrdersViewPreferenceRepository::settingsKey);
}

} // namespace

OrdersViewPreferenceRepository::OrdersViewPreferenceRepository(std::shared_ptr<LocalDatabase> database)
    : database_(std::move(database))
{ }

Stream<OrdersViewMode> OrdersViewPreferenceRepository::watchMode() const
{
    return database_->localSettings()
        .select()
        .where(LocalSettings::key.equals(key()))
        .streamSingle()
        .map([](const std::optional<LocalSetting>& row) {
            return row && row->value == u"list" ? OrdersViewMode::list : OrdersViewMode::kanban;
        });
}

QCoro::Task<> OrdersViewPreferenceRepository::setMode(OrdersViewMode mode) const
{
    auto writing = database_->localSettings().upsert(LocalSettingsCompanion::insert(
        key(), mode == OrdersViewMode::list ? QStringLiteral("list") : QStringLiteral("kanban")));
    co_await std::move(writing);
}

const Provider<std::shared_ptr<OrdersViewPreferenceRepository>> ordersViewPreferenceRepositoryProvider {
    "ordersViewPreferenceRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<OrdersViewPreferenceRepository>(ref.watch(localDatabaseProvider));
    }
};

const StreamProvider<OrdersViewMode> ordersViewModeProvider { "ordersViewModeProvider",
    [](Ref& ref) { return ref.watch(ordersViewPreferenceRepositoryProvider)->watchMode(); } };

} // namespace dovrenta

#pragma once

#include "core/state/providers.h"
#include "core/state/stream.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace dovrenta {

class LocalDatabase;

// How the orders screen shows the orders: a board of status columns or a list.
enum class OrdersViewMode { kanban, list };

// Keeps the orders screen's view mode in the local settings.
class OrdersViewPreferenceRepository {
public:
    // The local_settings key of the stored mode.
    static constexpr char settingsKey[] = "orders_view_mode";

    explicit OrdersViewPreferenceRepository(std::shared_ptr<LocalDatabase> database);

    // The stored mode now and after every change of its row: "list" is the
    // list, anything else (and no row) the board.
    Stream<OrdersViewMode> watchMode() const;
    // Stores "kanban" or "list", replacing the earlier mode.
    QCoro::Task<> setMode(OrdersViewMode mode) const;

private:
    std::shared_ptr<LocalDatabase> database_;
};

// The repository over the current local database.
extern const Provider<std::shared_ptr<OrdersViewPreferenceRepository>> ordersViewPreferenceRepositoryProvider;

// The stored mode, live.
extern const StreamProvider<OrdersViewMode> ordersViewModeProvider;

} // namespace dovrenta

#include "features/reports/data/report_computation.h"

#include "core/utils/business_clock.h"
#include "core/utils/money_format.h"
#include "features/agents/data/delivery_agent.h"
#include "features/orders/data/order_enums.h"

#include <array>

namespace dovrenta {

namespace {

constexpr std::array allStatuses { OrderStatus::newOrder, OrderStatus::preparing, OrderStatus::prepared,
    OrderStatus::packed, OrderStatus::assigned, OrderStatus::outForDelivery, OrderStatus::delivered,
    OrderStatus::cancelled };
constexpr std::array allExpenseTypes { ExpenseType::petrol, ExpenseType::parking, ExpenseType::toll,
    ExpenseType::other };

// A sum of rupee amounts kept in whole paise.
class PaiseSum {
public:
    void add(double rupees) { paise_ = addPaise(paise_, toPaise(rupees)); }
    qint64 paise() const { return paise_; }
    double rupees() const { return static_cast<double>(paise_) / 100.0; }

private:
    qint64 paise_ = 0;
};

// The moment an order counts on in a report.
const QDateTime& reportMoment(const LocalOrder& order)
{
    if (order.deliveredAt && order.deliveredAt->isValid()) {
        return *order.deliveredAt;
    }
    if (order.assignedAt && order.assignedAt->isValid()) {
        return *order.assignedAt;
    }
    return order.updatedAt;
}

bool isOpen(OrderStatus status)
{
    return status != OrderStatus::delivered && status != OrderStatus::cancelled;
}

bool isDeliveryAgent(const LocalUser& user)
{
    return localUserHasRole(user.role, deliveryAgentDirectoryRole.toString());
}

bool onDay(const std::optional<QDateTime>& moment, const QDate& day)
{
    return moment && BusinessClock::businessDate(*moment) == day;
}

bool createdOn(const LocalOrder& order, const QDate& day)
{
    return onDay(order.createdAt && order.createdAt->isValid() ? order.createdAt : order.updatedAt, day);
}

struct AgentTotals {
    qint64 assigned = 0;
    qint64 delivered = 0;
    PaiseSum cash;
    PaiseSum expenses;
};

} // namespace

DailyReport computeDailyReport(const ReportTables& tables, const DailyReportFilter& filter)
{
    const std::optional<QString> agentId = filter.effectiveAgentId();
    std::array<qint64, allStatuses.size()> statusCounts {};
    std::array<PaiseSum, allExpenseTypes.size()> typeSums {};
    QHash<QString, AgentTotals> agents;
    PaiseSum gross, cash, online, expenses;

    for (const LocalOrder& order : tables.orders) {
        if ((agentId && order.assignedAgentId != agentId) || !filter.contains(reportMoment(order))) {
            continue;
        }
        const OrderStatus status = orderStatusFromStorage(order.status);
        ++statusCounts[static_cast<size_t>(status)];
        const bool delivered = status == OrderStatus::delivered;
        if (delivered) {
            gross.add(order.orderAmount);
            cash.add(order.cashCollected);
            if (paymentTypeFromStorage(order.paymentType) == PaymentType::online) {
                online.add(order.orderAmount);
            }
        }
        if (order.assignedAgentId) {
            AgentTotals& agent = agents[*order.assignedAgentId];
            ++agent.assigned;
            if (delivered) {
                ++agent.delivered;
                agent.cash.add(order.cashCollected);
            }
        }
    }
    for (const LocalExpense& expense : tables.expenses) {
        if ((agentId && expense.agentId != *agentId) || !filter.contains(expense.expenseDate)) {
            continue;
        }
        typeSums[static_cast<size_t>(expenseTypeFromStorage(expense.expenseType))].add(expense.amount);
        expenses.add(expense.amount);
        agents[expense.agentId].expenses.add(expense.amount);
    }

    DailyReport report;
    qint64 created = 0;
    for (const OrderStatus status : allStatuses) {
        const qint64 count = statusCounts[static_cast<size_t>(status)];
        report.ordersByStatus[status] = count;
        created += count;
    }
    for (const ExpenseType type : allExpenseTypes) {
        report.expensesByType[type] = typeSums[static_cast<size_t>(type)].rupees();
    }
    const qint64 delivered = statusCounts[static_cast<size_t>(OrderStatus::delivered)];
    const qint64 cancelled = statusCounts[static_cast<size_t>(OrderStatus::cancelled)];
    report.summary = ReportSummary {
        .ordersCreated = created,
        .ordersDelivered = delivered,
        .pendingOrders = created - delivered - cancelled,
        .grossIncome = gross.rupees(),
        .cashCollected = cash.rupees(),
        .onlineIncome = online.rupees(),
        .expenses = expenses.rupees(),
        .netIncome = static_cast<double>(addPaise(gross.paise(), -expenses.paise())) / 100.0,
    };
    for (const LocalUser& user : tables.users) {
        if (!isDeliveryAgent(user)) {
            continue;
        }
        const AgentTotals totals = agents.value(user.id);
        report.agentPerformance.append(AgentPerformance {
            .id = user.id,
            .name = user.name,
            .assignedOrders = totals.assigned,
            .deliveredOrders = totals.delivered,
            .pendingOrders = totals.assigned - totals.delivered,
            .cashCollected = totals.cash.rupees(),
            .expenses = totals.expenses.rupees(),
        });
    }
    return report;
}

DashboardSummary computeAdminDashboard(const ReportTables& tables, const QDate& today)
{
    DashboardSummary summary;
    PaiseSum cash, gross, expenses;
    for (const LocalOrder& order : tables.orders) {
        const OrderStatus status = orderStatusFromStorage(order.status);
        summary.orders += createdOn(order, today) ? 1 : 0;
        summary.ready += status == OrderStatus::prepared || status == OrderStatus::packed ? 1 : 0;
        summary.assigned += status == OrderStatus::assigned ? 1 : 0;
        summary.outForDelivery += status == OrderStatus::outForDelivery ? 1 : 0;
        summary.delivered += status == OrderStatus::delivered ? 1 : 0;
        summary.pending += isOpen(status) ? 1 : 0;
        if (onDay(order.deliveredAt, today)) {
            cash.add(order.cashCollected);
            gross.add(order.orderAmount);
        }
    }
    for (const LocalExpense& expense : tables.expenses) {
        if (onDay(expense.expenseDate, today)) {
            expenses.add(expense.amount);
        }
    }
    for (const LocalUser& user : tables.users) {
        summary.activeAgents += user.isActive && isDeliveryAgent(user) ? 1 : 0;
    }
    summary.cashCollected = cash.rupees();
    summary.grossIncome = gross.rupees();
    summary.expenses = expenses.rupees();
    return summary;
}

DashboardSummary computeAgentDashboard(
    const ReportTables& tables, const std::optional<QString>& agentId, const QDate& today)
{
    DashboardSummary summary;
    if (!agentId) {
        return summary;
    }
    PaiseSum cash, gross, expenses;
    for (const LocalOrder& order : tables.orders) {
        if (order.assignedAgentId != agentId) {
            continue;
        }
        const OrderStatus status = orderStatusFromStorage(order.status);
        ++summary.orders;
        summary.assigned += status == OrderStatus::assigned ? 1 : 0;
        summary.outForDelivery += status == OrderStatus::outForDelivery ? 1 : 0;
        summary.pending += isOpen(status) ? 1 : 0;
        if (onDay(order.deliveredAt, today)) {
            ++summary.delivered;
            cash.add(order.cashCollected);
            gross.add(order.orderAmount);
        }
    }
    for (const LocalExpense& expense : tables.expenses) {
        if (expense.agentId == *agentId && onDay(expense.expenseDate, today)) {
            expenses.add(expense.amount);
        }
    }
    summary.cashCollected = cash.rupees();
    summary.grossIncome = gross.rupees();
    summary.expenses = expenses.rupees();
    return summary;
}

} // namespace dovrenta

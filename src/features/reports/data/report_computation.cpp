#include "features/reports/data/report_computation.h"

#include "core/database/sql/session.h"
#include "core/database/tables/local_expenses.h"
#include "core/database/tables/local_orders.h"
#include "core/database/tables/local_users.h"
#include "core/utils/business_clock.h"
#include "core/utils/money_format.h"
#include "features/agents/data/delivery_agent.h"
#include "features/orders/data/order_enums.h"

#include <QHash>

#include <limits>
#include <optional>

#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace dovrenta {

namespace {

constexpr std::array allStatuses { OrderStatus::newOrder, OrderStatus::preparing, OrderStatus::prepared,
    OrderStatus::packed, OrderStatus::assigned, OrderStatus::outForDelivery, OrderStatus::delivered,
    OrderStatus::cancelled };

double rupees(qint64 paise)
{
    return static_cast<double>(paise) / 100.0;
}

// Unknown (not a number) for a sum nobody knows.
double rupees(std::optional<qint64> paise)
{
    return paise ? rupees(*paise) : std::numeric_limits<double>::quiet_NaN();
}

// A sum with an amount nobody knows is unknown.
std::optional<qint64> addKnown(std::optional<qint64> sum, std::optional<qint64> amount)
{
    return sum && amount ? std::optional(addPaise(*sum, *amount)) : std::nullopt;
}

// Matches no order or expense: the agent a report asks for when no row names it.
constexpr int unknownAgent = -2;

bool isOpen(OrderStatus status)
{
    return status != OrderStatus::delivered && status != OrderStatus::cancelled;
}

// The India date of a stored moment (seconds since the epoch); invalid for NULL.
QDate dayAt(const sql::Cursor& cursor, int index)
{
    return cursor.isNull(index) ? QDate() : BusinessClock::businessDateOfEpochSeconds(cursor.integer(index));
}

// The first and the last second since the epoch of the India days of `filter`;
// none when a day is invalid.
std::optional<std::pair<qint64, qint64>> secondsOfDays(const DailyReportFilter& filter)
{
    if (!filter.start.isValid() || !filter.end.isValid()) {
        return std::nullopt;
    }
    return std::pair { BusinessClock::epochSecondsOfBusinessDay(filter.start),
        BusinessClock::epochSecondsOfBusinessDay(filter.end) + BusinessClock::secondsPerDay - 1 };
}

// The enum values of the few distinct texts of a stored column, each text
// decoded once; past a handful of texts every further one is decoded anew.
template <class Value> class StoredNames {
public:
    explicit StoredNames(Value (*decode)(const QString&))
        : decode_(decode)
    { }

    Value operator()(std::string_view text)
    {
        for (const auto& [name, value] : seen_) {
            if (name == text) {
                return value;
            }
        }
        const Value value = decode_(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        if (seen_.size() < maxRemembered) {
            seen_.emplace_back(std::string(text), value);
        }
        return value;
    }

private:
    static constexpr size_t maxRemembered = 16;

    Value (*decode_)(const QString&);
    std::vector<std::pair<std::string, Value>> seen_;
};

bool isOnline(const QString& paymentType)
{
    return paymentTypeFromStorage(paymentType) == PaymentType::online;
}

// The index in `tables` of each stored agent id, looked up by its bytes.
class AgentsOfRows {
public:
    explicit AgentsOfRows(ReportTables& tables)
        : tables_(tables)
    { }

    int operator()(std::string_view id)
    {
        const auto found = indexes_.find(id);
        if (found != indexes_.end()) {
            return found->second;
        }
        const int index = tables_.addAgent(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
        indexes_.emplace(std::string(id), index);
        return index;
    }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };

    ReportTables& tables_;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> indexes_;
};

struct AgentTotals {
    qint64 assigned = 0;
    qint64 delivered = 0;
    qint64 open = 0;
    CollectionMoney collected;
    std::optional<qint64> expensesPaise = 0;
};

} // namespace

QDate ReportOrder::reportDay() const
{
    return reportDayOf(deliveredDay, assignedDay, updatedDay);
}

QDate ReportOrder::reportDayOf(const QDate& delivered, const QDate& assigned, const QDate& updated)
{
    return delivered.isValid() ? delivered : assigned.isValid() ? assigned : updated;
}

std::optional<int> ReportTables::agentIndex(const QString& id) const
{
    const auto found = agentIndexes_.constFind(id);
    return found == agentIndexes_.cend() ? std::nullopt : std::optional(*found);
}

int ReportTables::addAgent(const QString& id)
{
    const auto found = agentIndexes_.constFind(id);
    if (found != agentIndexes_.cend()) {
        return *found;
    }
    const int index = static_cast<int>(agentIds.size());
    agentIds.push_back(id);
    agentIndexes_.insert(id, index);
    return index;
}

namespace {

// An order is read when one of the moments its report day may come from falls
// on the days (its report day is then decided in memory); the same values as
// the cursor reads, whatever their stored type.
constexpr char ordersOfDays[] = " WHERE CAST(delivered_at AS INTEGER) BETWEEN ?1 AND ?2"
                                " OR CAST(assigned_at AS INTEGER) BETWEEN ?1 AND ?2"
                                " OR CAST(updated_at AS INTEGER) BETWEEN ?1 AND ?2";
constexpr char expensesOfDays[] = " WHERE CAST(expense_date AS INTEGER) BETWEEN ?1 AND ?2";

ReportTables readTables(sql::Session& session, const std::optional<std::pair<qint64, qint64>>& seconds)
{
    const auto statement = [&seconds](QByteArray sql, const char* where, std::string_view table) {
        std::vector<sql::Param> params;
        if (seconds) {
            sql += where;
            params = { seconds->first, seconds->second };
        }
        return sql::Statement { std::move(sql), std::move(params), table };
    };
    ReportTables tables;
    AgentsOfRows agentOf(tables);
    StoredNames<OrderStatus> statusOf(&orderStatusFromStorage);
    StoredNames<bool> onlineOf(&isOnline);
    StoredNames<ExpenseType> typeOf(&expenseTypeFromStorage);
    StoredNames<OrderFulfillmentType> fulfilmentOf(&orderFulfillmentTypeFromStorage);
    session.query(statement("SELECT status, payment_type, assigned_agent_id, order_amount, cash_collected, "
                            "assigned_at, delivered_at, created_at, updated_at, payment_collection_mode, "
                            "store_amount_collected, personal_amount_collected, excess_resolution, "
                            "paid_before_collection, order_type, bill_tip_amount, bill_online_amount "
                            "FROM local_orders",
                      ordersOfDays, LocalOrders::tableName),
        [&](sql::Cursor& cursor) {
            while (cursor.next()) {
                if (const qint64 tip = toPaise(cursor.real(15)); tip > 0) {
                    tables.billTips.push_back(
                        { ReportOrder::reportDayOf(dayAt(cursor, 6), dayAt(cursor, 5), dayAt(cursor, 8)),
                            tip });
                }
                // The report covers delivery orders only, but for the tips of their bills.
                if (fulfilmentOf(cursor.utf8(14)) != OrderFulfillmentType::delivery) {
                    continue;
                }
                const DeliveryCollection collection {
                    .orderAmount = cursor.real(3),
                    .paidBefore = cursor.real(13),
                    .mode = paymentCollectionModeFromStorage(cursor.text(9)),
                    .storeAmount = cursor.real(10),
                    .personalAmount = cursor.real(11),
                    .excessResolution = excessResolutionFromApi(cursor.text(12)),
                    .cashCollected = cursor.real(4),
                };
                tables.orders.push_back(ReportOrder {
                    .status = statusOf(cursor.utf8(0)),
                    .agent = cursor.isNull(2) ? ReportTables::noAgent : agentOf(cursor.utf8(2)),
                    .amountPaise = toPaise(cursor.real(3)),
                    .money = collectionMoney(collection),
                    .income = withBillsOnline(deliveredIncome(collection, onlineOf(cursor.utf8(1))),
                        cursor.isNull(16) ? std::nullopt : std::optional(toPaise(cursor.real(16)))),
                    .assignedDay = dayAt(cursor, 5),
                    .deliveredDay = dayAt(cursor, 6),
                    .createdDay = dayAt(cursor, 7),
                    .updatedDay = dayAt(cursor, 8),
                });
            }
        });
    session.query(statement("SELECT agent_id, expense_type, amount, expense_date FROM local_expenses",
                      expensesOfDays, LocalExpenses::tableName),
        [&](sql::Cursor& cursor) {
            while (cursor.next()) {
                tables.expenses.push_back(ReportExpense {
                    .agent = agentOf(cursor.utf8(0)),
                    .type = typeOf(cursor.utf8(1)),
                    .amountPaise = cursor.isNull(2) || cursor.real(2) < 0
                        ? std::nullopt
                        : std::optional(toPaise(cursor.real(2))),
                    .day = dayAt(cursor, 3),
                });
            }
        });
    session.query({ "SELECT id, name, role, is_active FROM local_users", {}, LocalUsers::tableName },
        [&](sql::Cursor& cursor) {
            while (cursor.next()) {
                tables.users.push_back(ReportUser {
                    .id = cursor.text(0),
                    .name = cursor.text(1),
                    .isActive = cursor.integer(3) != 0,
                    .isDeliveryAgent
                    = localUserHasRole(cursor.text(2), deliveryAgentDirectoryRole.toString()),
                });
            }
        });
    return tables;
}

} // namespace

ReportTables readReportTables(sql::Session& session)
{
    return readTables(session, std::nullopt);
}

ReportTables readReportTables(sql::Session& session, const DailyReportFilter& filter)
{
    return readTables(session, secondsOfDays(filter));
}

DailyReport computeDailyReport(const ReportTables& tables, const DailyReportFilter& filter)
{
    // The agent the report is limited to; an id that no row names matches no row.
    std::optional<int> wanted;
    if (const std::optional<QString> agentId = filter.effectiveAgentId()) {
        wanted = tables.agentIndex(*agentId).value_or(unknownAgent);
    }
    std::array<qint64, allStatuses.size()> statusCounts {};
    std::array<std::optional<qint64>, allExpenseTypes.size()> typePaise {};
    typePaise.fill(0);
    std::vector<AgentTotals> agents(tables.agentIds.size());
    AgentTotals all;
    qint64 gross = 0, online = 0;

    for (const ReportOrder& order : tables.orders) {
        if ((wanted && order.agent != *wanted) || !filter.contains(order.reportDay())) {
            continue;
        }
        ++statusCounts[static_cast<size_t>(order.status)];
        const bool delivered = order.status == OrderStatus::delivered;
        if (delivered) {
            gross = addPaise(gross, order.income.gross);
            online = addPaise(online, order.income.online);
            all.collected += order.money;
        }
        if (order.agent != ReportTables::noAgent) {
            AgentTotals& agent = agents[static_cast<size_t>(order.agent)];
            ++agent.assigned;
            agent.open += isOpen(order.status) ? 1 : 0;
            if (delivered) {
                ++agent.delivered;
                agent.collected += order.money;
            }
        }
    }
    // The tips of bills are the day's, no agent's.
    qint64 billTips = 0;
    for (const ReportBillTip& tip : tables.billTips) {
        billTips = !wanted && filter.contains(tip.day) ? addPaise(billTips, tip.paise) : billTips;
    }
    for (const ReportExpense& expense : tables.expenses) {
        if ((wanted && expense.agent != *wanted) || !filter.contains(expense.day)) {
            continue;
        }
        std::optional<qint64>& ofType = typePaise[static_cast<size_t>(expense.type)];
        ofType = addKnown(ofType, expense.amountPaise);
        all.expensesPaise = addKnown(all.expensesPaise, expense.amountPaise);
        AgentTotals& agent = agents[static_cast<size_t>(expense.agent)];
        agent.expensesPaise = addKnown(agent.expensesPaise, expense.amountPaise);
    }

    DailyReport report;
    qint64 created = 0;
    for (const OrderStatus status : allStatuses) {
        const qint64 count = statusCounts[static_cast<size_t>(status)];
        report.ordersByStatus[status] = count;
        created += count;
    }
    for (const ExpenseType type : allExpenseTypes) {
        report.expensesByType[type] = rupees(typePaise[static_cast<size_t>(type)]);
    }
    const qint64 delivered = statusCounts[static_cast<size_t>(OrderStatus::delivered)];
    const qint64 cancelled = statusCounts[static_cast<size_t>(OrderStatus::cancelled)];
    report.summary = ReportSummary {
        .ordersCreated = created,
        .ordersDelivered = delivered,
        .pendingOrders = created - delivered - cancelled,
        .grossIncome = rupees(gross),
        .cashCollected = rupees(all.collected.cash),
        .storeUpiCollected = rupees(all.collected.storeUpi),
        .personalUpiCollected = rupees(all.collected.personalUpi),
        .tips = rupees(addPaise(all.collected.tip, billTips)),
        .heldForStore = rupees(all.collected.heldForStore),
        .excessHeld = rupees(all.collected.excess),
        .onlineIncome = rupees(online),
        .expenses = rupees(all.expensesPaise),
        .netIncome
        = rupees(addKnown(gross, all.expensesPaise ? std::optional(-*all.expensesPaise) : std::nullopt)),
    };
    for (const ReportUser& user : tables.users) {
        if (!user.isDeliveryAgent) {
            continue;
        }
        const std::optional<int> index = tables.agentIndex(user.id);
        const AgentTotals totals = index ? agents[static_cast<size_t>(*index)] : AgentTotals {};
        report.agentPerformance.append(AgentPerformance {
            .id = user.id,
            .name = user.name,
            .assignedOrders = totals.assigned,
            .deliveredOrders = totals.delivered,
            .pendingOrders = totals.open,
            .cashCollected = rupees(totals.collected.cash),
            .storeUpiCollected = rupees(totals.collected.storeUpi),
            .personalUpiCollected = rupees(totals.collected.personalUpi),
            .tips = rupees(totals.collected.tip),
            .heldForStore = rupees(totals.collected.heldForStore),
            .excessHeld = rupees(totals.collected.excess),
            .expenses = rupees(totals.expensesPaise),
        });
    }
    return report;
}

DashboardSummary computeAdminDashboard(const ReportTables& tables, const QDate& today)
{
    DashboardSummary summary;
    qint64 cash = 0, gross = 0;
    std::optional<qint64> expenses = 0;
    for (const ReportOrder& order : tables.orders) {
        const OrderStatus status = order.status;
        const QDate created = order.createdDay.isValid() ? order.createdDay : order.updatedDay;
        summary.orders += created == today ? 1 : 0;
        summary.ready += status == OrderStatus::prepared || status == OrderStatus::packed ? 1 : 0;
        summary.assigned += status == OrderStatus::assigned ? 1 : 0;
        summary.outForDelivery += status == OrderStatus::outForDelivery ? 1 : 0;
        summary.pending += isOpen(status) ? 1 : 0;
        if (status == OrderStatus::delivered && order.deliveredDay == today) {
            ++summary.delivered;
            cash = addPaise(cash, order.money.cash);
            gross = addPaise(gross, order.income.gross);
        }
    }
    for (const ReportExpense& expense : tables.expenses) {
        expenses = expense.day == today ? addKnown(expenses, expense.amountPaise) : expenses;
    }
    for (const ReportUser& user : tables.users) {
        summary.activeAgents += user.isActive && user.isDeliveryAgent ? 1 : 0;
    }
    summary.cashCollected = rupees(cash);
    summary.grossIncome = rupees(gross);
    summary.expenses = rupees(expenses);
    return summary;
}

DashboardSummary computeAgentDashboard(
    const ReportTables& tables, const std::optional<QString>& agentId, const QDate& today)
{
    DashboardSummary summary;
    const std::optional<int> agent = agentId ? tables.agentIndex(*agentId) : std::nullopt;
    if (!agent) {
        return summary;
    }
    qint64 cash = 0, gross = 0;
    std::optional<qint64> expenses = 0;
    for (const ReportOrder& order : tables.orders) {
        if (order.agent != *agent) {
            continue;
        }
        ++summary.orders;
        summary.assigned += order.status == OrderStatus::assigned ? 1 : 0;
        summary.outForDelivery += order.status == OrderStatus::outForDelivery ? 1 : 0;
        summary.pending += isOpen(order.status) ? 1 : 0;
        if (order.status == OrderStatus::delivered && order.deliveredDay == today) {
            ++summary.delivered;
            cash = addPaise(cash, order.money.cash);
            gross = addPaise(gross, order.income.gross);
        }
    }
    for (const ReportExpense& expense : tables.expenses) {
        if (expense.agent == *agent && expense.day == today) {
            expenses = addKnown(expenses, expense.amountPaise);
        }
    }
    summary.cashCollected = rupees(cash);
    summary.grossIncome = rupees(gross);
    summary.expenses = rupees(expenses);
    return summary;
}

} // namespace dovrenta

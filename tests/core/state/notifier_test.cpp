// NotifierProvider, NotifierFamily and the lifetime of notifiers.
#include "core/state/providers.h"

#include "int_source.h"

#include "gate.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <vector>

namespace dovrenta {
namespace {

using test::Gate;

struct CartState {
    QStringList items;
    bool busy = false;
    bool operator==(const CartState&) const = default;
};

using test::IntSource;

inline const NotifierProvider<IntSource> discountProvider;

class CartController : public Notifier<CartState> {
public:
    CartState build() override
    {
        ++builds;
        discount = ref().watch(discountProvider);
        return {};
    }

    void add(const QString& item)
    {
        CartState next = state();
        next.items << item;
        setState(next);
    }
    void touch() { setState(state()); } // an equal state

    // A long operation: marks busy, waits, then stores the saved items.
    QCoro::Task<bool> save(std::shared_ptr<Gate> gate)
    {
        const Lifetime lifetime = this->lifetime();
        setState({ state().items, true });
        co_await test::wait(gate);
        if (!lifetime) {
            co_return false; // replaced meanwhile: `this` must not be touched
        }
        setState({ state().items, false });
        co_return true;
    }

    static inline int builds = 0;
    int discount = 0;
};

TEST(NotifierTest, StateChangesNotifyListenersAndDependents)
{
    CartController::builds = 0;
    const NotifierProvider<CartController> cart;
    int summaryBuilds = 0;
    const Provider<int> itemCount { [&](Ref& ref) {
        ++summaryBuilds;
        return int(ref.watch(cart).items.size());
    } };
    ProviderContainer container;
    std::vector<QStringList> heard;
    auto s1 = container.listen(cart, [&](const CartState& prev, const CartState& next) {
        EXPECT_EQ(prev.items.size() + 1, next.items.size());
        heard.push_back(next.items);
    });
    EXPECT_EQ(container.read(itemCount), 0);

    container.read(cart.notifier()).add(QStringLiteral("tea"));
    EXPECT_EQ(heard, std::vector<QStringList>({ { QStringLiteral("tea") } }));
    EXPECT_EQ(container.read(itemCount), 1);
    EXPECT_EQ(summaryBuilds, 2);

    container.read(cart.notifier()).touch(); // equal state: nobody hears
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(container.read(itemCount), 1);
    EXPECT_EQ(summaryBuilds, 2);
    EXPECT_EQ(CartController::builds, 1);
}

TEST(NotifierTest, ARebuildMakesANewNotifierAndDeletesTheOldOneLater)
{
    CartController::builds = 0;
    const NotifierProvider<CartController> cart;
    ProviderContainer container;
    QPointer<CartController> first = &container.read(cart.notifier());
    first->add(QStringLiteral("tea"));
    EXPECT_TRUE(first->alive());

    container.read(discountProvider.notifier()).set(10); // build() watched it
    CartController& second = container.read(cart.notifier());
    EXPECT_NE(&second, first.data());
    EXPECT_EQ(second.discount, 10);
    EXPECT_TRUE(container.read(cart).items.isEmpty()); // a fresh state from build()
    EXPECT_EQ(CartController::builds, 2);

    ASSERT_FALSE(first.isNull()); // still there for code on the stack...
    EXPECT_FALSE(first->alive());
    first->add(QStringLiteral("ignored")); // ...whose state changes are ignored
    EXPECT_TRUE(container.read(cart).items.isEmpty());
    EXPECT_THROW(first->ref(), ProviderDisposedError);
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); })); // deleted from the event loop
}

TEST(NotifierTest, ARebuiltNotifiersOperationInFlightSeesThatItIsGone)
{
    const NotifierProvider<CartController> cart;
    ProviderContainer container;
    std::vector<CartState> states;
    auto subscription
        = container.listen(cart, [&](const CartState&, const CartState& next) { states.push_back(next); });
    auto gate = Gate::make();
    std::optional<bool> finished;
    auto operationBody
        = [&]() -> QCoro::Task<> { finished = co_await container.read(cart.notifier()).save(gate); };
    auto operation = operationBody();
    EXPECT_TRUE(container.read(cart).busy);

    container.invalidate(cart); // the controller is replaced while save() waits
    EXPECT_FALSE(container.read(cart).busy);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(20)); // the old notifier is deleted now
    gate->open();
    EXPECT_EQ(finished, false);
    EXPECT_FALSE(container.read(cart).busy);
    ASSERT_EQ(states.size(), 2u); // busy, then the rebuilt state; nothing from the stale operation
    EXPECT_TRUE(states[0].busy);
    EXPECT_FALSE(states[1].busy);
}

TEST(NotifierTest, AnOperationThatIsNotInterruptedCompletes)
{
    const NotifierProvider<CartController> cart;
    ProviderContainer container;
    auto gate = Gate::make();
    std::optional<bool> finished;
    auto operationBody
        = [&]() -> QCoro::Task<> { finished = co_await container.read(cart.notifier()).save(gate); };
    auto operation = operationBody();
    gate->open();
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(container.read(cart).busy);
}

TEST(NotifierTest, StateAndSetStateAreGuardedDuringBuild)
{
    class Eager : public Notifier<int> {
    public:
        int build() override
        {
            EXPECT_THROW(state(), std::logic_error);
            EXPECT_THROW(setState(1), std::logic_error);
            return 2;
        }
    };
    const NotifierProvider<Eager> eager;
    ProviderContainer container;
    EXPECT_EQ(container.read(eager), 2);
}

TEST(NotifierTest, ABuildThatThrowsIsRethrownOnReadAndRetriedAfterInvalidation)
{
    static bool fail = true;
    class Fragile : public Notifier<int> {
    public:
        int build() override
        {
            if (fail) {
                throw std::runtime_error("not ready");
            }
            return 1;
        }
    };
    const NotifierProvider<Fragile> fragile;
    ProviderContainer container;
    EXPECT_THROW(container.read(fragile), std::runtime_error);
    fail = false;
    container.invalidate(fragile);
    EXPECT_EQ(container.read(fragile), 1);
}

class TableLock : public Notifier<QString> {
public:
    explicit TableLock(const QString& tableId)
        : tableId_(tableId)
    { }
    QString build() override { return tableId_ + QStringLiteral(":free"); }
    void lock() { setState(tableId_ + QStringLiteral(":locked")); }

private:
    QString tableId_;
};

TEST(NotifierTest, FamilyMembersHaveTheirOwnNotifiers)
{
    const NotifierFamily<QString, TableLock> tableLock;
    ProviderContainer container;
    container.read(tableLock(QStringLiteral("t1")).notifier()).lock();
    EXPECT_EQ(container.read(tableLock(QStringLiteral("t1"))), QStringLiteral("t1:locked"));
    EXPECT_EQ(container.read(tableLock(QStringLiteral("t2"))), QStringLiteral("t2:free"));
    container.invalidate(tableLock);
    EXPECT_EQ(container.read(tableLock(QStringLiteral("t1"))), QStringLiteral("t1:free"));

    ProviderContainer overridden({ tableLock.overrideWith(
        [](const QString& id) { return std::make_unique<TableLock>(id + QStringLiteral("!")); }) });
    EXPECT_EQ(overridden.read(tableLock(QStringLiteral("t3"))), QStringLiteral("t3!:free"));
}

TEST(NotifierTest, NotifiersAreDisposedWithTheContainer)
{
    const NotifierProvider<CartController> cart;
    QPointer<CartController> notifier;
    bool disposed = false;
    class Disposing : public Notifier<int> {
    public:
        explicit Disposing(bool& flag)
            : flag_(flag)
        { }
        int build() override
        {
            ref().onDispose([this] { flag_ = true; });
            return 0;
        }

    private:
        bool& flag_;
    };
    const NotifierProvider<Disposing> disposing { [&] { return std::make_unique<Disposing>(disposed); } };
    {
        ProviderContainer container;
        notifier = &container.read(cart.notifier());
        container.read(disposing);
    }
    EXPECT_TRUE(notifier.isNull());
    EXPECT_TRUE(disposed);
}

} // namespace
} // namespace dovrenta

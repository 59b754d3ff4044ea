// Compiles every public shape of the provider container once (the usage shown
// at the top of providers.h), so that a change to the API breaks here first.
#include "core/state/providers.h"

#include "run_task.h"

#include <gtest/gtest.h>

// The example's names are those of the application's tenant controller, so
// they live in a namespace of their own.
namespace dovrenta::apiShape {
namespace {

struct TenantState {
    QString tenantId;
    // Rises by one on each change, so a new state differs from the one before it even when the
    // same tenant is selected again.
    int revision = 0;
    bool operator==(const TenantState&) const = default;
};

// A notifier supplies its first state in build() and replaces it as a whole through setState().
// Both changes read the current state first to carry over what they do not alter.
class TenantController : public Notifier<TenantState> {
public:
    TenantState build() override { return { QStringLiteral("t1"), 0 }; }
    void select(const QString& id) { setState({ id, state().revision + 1 }); }
    void bump() { setState({ state().tenantId, state().revision + 1 }); }
};

inline const NotifierProvider<TenantController> tenantControllerProvider;

inline const Provider<QString> tenantIdProvider { [](Ref& ref) {
    // Watches the selected id and not the whole state, so bump(), which touches only revision,
    // leaves the watched value as it was.
    return ref.watch(tenantControllerProvider.select([](const TenantState& s) { return s.tenantId; }));
} };

// The watch comes before any suspension, and nothing here is awaited, so the task is complete as
// soon as it has been started. For the tenant "t22" it gives 3 + 40 = 43.
inline const FutureProvider<int> answerProvider { [](Ref& ref) -> QCoro::Task<int> {
    co_return int(ref.watch(tenantIdProvider).size()) + 40;
} };

// The key is taken by value because it is used after co_await: the coroutine frame then owns it,
// whereas a reference could outlive the caller's string.
inline const FutureFamily<QString, QString> greetingProvider { [](Ref& ref,
                                                                   QString name) -> QCoro::Task<QString> {
    const int answer = co_await ref.future(answerProvider);
    co_return name + QString::number(answer);
} };

inline const StreamProvider<int> countProvider { [](Ref&) { return Stream<int>::of(7); } };
inline const StreamFamily<int, int> timesProvider { [](Ref&, const int& k) {
    return Stream<int>::of(k * 2);
} };
inline const ProviderFamily<QString, int> lengthProvider { [](Ref&, const QString& s) {
    return int(s.size());
} };

// A family hands its key to the constructor, so each member has a notifier of its own. The key
// "ab" starts at 2, its length.
class Counter : public Notifier<int> {
public:
    explicit Counter(const QString& key)
        : key_(key)
    { }
    int build() override { return int(key_.size()); }
    void increment() { setState(state() + 1); }

private:
    QString key_;
};
inline const NotifierFamily<QString, Counter> counterProvider;

TEST(ProviderApiShape, EveryKindCompilesAndReads)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(tenantIdProvider), QStringLiteral("t1"));
    container.read(tenantControllerProvider.notifier()).select(QStringLiteral("t22"));
    EXPECT_EQ(container.read(tenantControllerProvider).tenantId, QStringLiteral("t22"));
    // value() can be called right after the read since the task never suspends; on a provider
    // still loading it would throw.
    EXPECT_EQ(container.read(answerProvider).value(), 43);
    EXPECT_EQ(test::runTask(container.future(greetingProvider(QStringLiteral("x")))), QStringLiteral("x43"));
    EXPECT_EQ(container.read(countProvider).value(), 7);
    EXPECT_EQ(container.read(timesProvider(4)).value(), 8);
    EXPECT_EQ(container.read(lengthProvider(QStringLiteral("abc"))), 3);
    // Calling the family twice with an equal key names the same member, so the increment from 2 to
    // 3 is visible through the second call.
    container.read(counterProvider(QStringLiteral("ab")).notifier()).increment();
    EXPECT_EQ(container.read(counterProvider(QStringLiteral("ab"))), 3);
    int seen = 0;
    // The listener is not called for the state it finds, only for the bump that follows, hence a
    // count of one.
    auto subscription
        = container.listen(tenantControllerProvider, [&](const TenantState&, const TenantState&) { ++seen; });
    container.read(tenantControllerProvider.notifier()).bump();
    EXPECT_EQ(seen, 1);
    // invalidate() accepts the whole family, while refresh() takes a single member and returns its
    // new value.
    container.invalidate(greetingProvider);
    EXPECT_EQ(container.refresh(lengthProvider(QStringLiteral("a"))), 1);

    // Covers the forms of an override: a plain value for a synchronous, stream or future provider,
    // another coroutine for a family, and a value for one family member. The answer is then 2 and
    // not the 44 its body would compute from "fake".
    ProviderContainer overridden({
        tenantIdProvider.overrideWithValue(QStringLiteral("fake")),
        greetingProvider.overrideWith([](Ref&, QString n) -> QCoro::Task<QString> { co_return n; }),
        countProvider.overrideWithValue(1),
        answerProvider.overrideWithValue(2),
        lengthProvider(QStringLiteral("z")).overrideWithValue(9),
    });
    EXPECT_EQ(overridden.read(tenantIdProvider), QStringLiteral("fake"));
    EXPECT_EQ(overridden.read(answerProvider).value(), 2);
    EXPECT_EQ(overridden.read(lengthProvider(QStringLiteral("z"))), 9);

    ConsumerScope scope(container);
    // The earlier selection is still in effect in this container; the bump changed only the
    // revision.
    const QString id = scope.watch(tenantIdProvider, [](const QString&) {});
    EXPECT_EQ(id, QStringLiteral("t22"));
}

} // namespace
} // namespace dovrenta::apiShape

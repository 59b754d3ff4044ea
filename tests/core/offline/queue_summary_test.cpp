/*
 * Checks how a plain list of queued writes is grouped for display and for leaving a restaurant.
 * summarizeQueue separates the signed-in member's writes from those of others, and waiting ones
 * from refused ones; restaurantChangeHold works from the same list and a number of drafts. Both
 * tests run through tables and turn the groups into strings, so that the order within them is
 * compared too.
 */
#include "core/offline/queue_summary.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const QueueOwner asha { u"m-asha"_qs, u"Asha"_qs };
const QueueOwner ravi { u"m-ravi"_qs, u"Ravi"_qs };
const QueueOwner meera { u"m-meera"_qs, u"Meera"_qs };

// The groupings are tested on id, owner and refusal, so the other fields are the same for all
// writes.
QueuedWrite write(const char* id, std::optional<QueueOwner> owner, bool refused = false)
{
    return { QString::fromLatin1(id), u"POST"_qs, u"/expenses"_qs, {}, std::move(owner), refused, {} };
}

QStringList idsIn(const QList<QueuedWrite>& writes)
{
    QStringList ids;
    for (const QueuedWrite& write : writes) {
        ids.append(write.id);
    }
    return ids;
}

// "Name:id,id" for each member.
QStringList membersIn(const QList<MemberWrites>& members)
{
    QStringList shown;
    for (const MemberWrites& member : members) {
        // A group without an owner has an empty name and shows as ":5".
        shown.append(member.name + u':' + idsIn(member.writes).join(u','));
    }
    return shown;
}

TEST(QueueSummaryTest, SortsTheWritesForTheSignedInMember)
{
    // Mixes the owners on purpose. For asha, 1 and 7 wait and 3 is refused; of the others, Ravi's
    // 2 and 6 form one group placed before the unowned 5, because 2 comes first in the queue.
    const QList<QueuedWrite> queue { write("1", asha), write("2", ravi), write("3", asha, true),
        write("4", meera, true), write("5", std::nullopt), write("6", ravi), write("7", asha) };
    const struct {
        const char* case_;
        QList<QueuedWrite> writes;
        QString ownerId;
        QStringList waiting;
        QStringList refused;
        QStringList others;
        QStringList othersRefused;
    } rows[] = {
        { "empty queue", {}, asha.id, {}, {}, {}, {} },
        { "own only", { write("1", asha), write("3", asha, true) }, asha.id, { u"1"_qs }, { u"3"_qs }, {},
            {} },
        { "mixed, in queue order, members by their first write", queue, asha.id, { u"1"_qs, u"7"_qs },
            { u"3"_qs }, { u"Ravi:2,6"_qs, u":5"_qs }, { u"Meera:4"_qs } },
        { "another member signed in", queue, ravi.id, { u"2"_qs, u"6"_qs }, {}, { u"Asha:1,7"_qs, u":5"_qs },
            { u"Asha:3"_qs, u"Meera:4"_qs } },
        { "nobody signed in: no write is own, the unowned ones neither", queue, QString(), {}, {},
            { u"Asha:1,7"_qs, u"Ravi:2,6"_qs, u":5"_qs }, { u"Asha:3"_qs, u"Meera:4"_qs } },
        { "only others' refused writes", { write("3", asha, true), write("4", meera, true) }, ravi.id, {}, {},
            {}, { u"Asha:3"_qs, u"Meera:4"_qs } },
    };
    for (const auto& row : rows) {
        const QueueSummary summary = summarizeQueue(row.writes, row.ownerId);
        EXPECT_EQ(idsIn(summary.waiting), row.waiting) << row.case_;
        EXPECT_EQ(idsIn(summary.refused), row.refused) << row.case_;
        EXPECT_EQ(membersIn(summary.others), row.others) << row.case_ << ": refused writes never wait";
        EXPECT_EQ(membersIn(summary.othersRefused), row.othersRefused) << row.case_;
        // Refused writes of other members count as content too, so the summary is empty only for
        // an empty queue.
        EXPECT_EQ(summary.isEmpty(), row.writes.isEmpty()) << row.case_;
    }
}

TEST(QueueSummaryTest, AChangeOfRestaurantWaitsOnlyForRefusedWritesWhenNothingElseWaits)
{
    // An unowned write appears in neither refused nor sendable, yet it still makes onlyRefused
    // false, as a single draft does.
    const struct {
        const char* case_;
        QList<QueuedWrite> writes;
        qint64 posDrafts;
        QStringList refused;
        QStringList sendable;
        bool onlyRefused;
    } rows[] = {
        { "nothing waits", {}, 0, {}, {}, false },
        { "refused only", { write("1", asha, true), write("2", ravi, true) }, 0, { u"1"_qs, u"2"_qs }, {},
            true },
        { "refused and a draft", { write("1", asha, true) }, 1, { u"1"_qs }, {}, false },
        { "refused and an unowned write", { write("1", asha, true), write("2", std::nullopt) }, 0,
            { u"1"_qs }, {}, false },
        { "refused and a sendable write", { write("1", asha, true), write("2", ravi), write("3", ravi) }, 0,
            { u"1"_qs }, { u"Ravi:2,3"_qs }, false },
    };
    for (const auto& row : rows) {
        const RestaurantChangeHold hold = restaurantChangeHold(row.writes, row.posDrafts);
        EXPECT_EQ(idsIn(hold.refused), row.refused) << row.case_;
        EXPECT_EQ(membersIn(hold.sendable), row.sendable) << row.case_;
        // An empty queue gives false as well: onlyRefused needs at least one refused write and
        // nothing else that waits. With 1 refused and 2 and 3 of Ravi sendable it is false.
        EXPECT_EQ(hold.onlyRefused(), row.onlyRefused) << row.case_;
    }
}

} // namespace
} // namespace dovrenta

/*
 * Prints new kitchen tickets unattended and keeps this device from printing one twice.
 * printNewKots runs one or two passes; a pass claims its tickets in the ledger, then reads each
 * again from the repository, prints it, settles the claim and reports the outcome. The ledger
 * holds the printed ids, stored in the local settings, and in memory the claims and failures, so
 * each claim must end in settle or release. A separate setting stores whether automatic printing
 * is on.
 */
#include "features/kitchen/application/kot_auto_print.h"

#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/utils/json.h"
#include "features/kitchen/application/kot_print_run.h"

#include <QDebug>

#include <algorithm>

namespace dovrenta {

KotAutoPrintLedger::KotAutoPrintLedger(std::shared_ptr<LocalDatabase> database, int printerSaves)
    : database_(std::move(database))
    , printerSaves_(printerSaves)
{ }

QCoro::Task<> KotAutoPrintLedger::load()
{
    auto reading = database_->localSettings()
                       .select()
                       .where(LocalSettings::key.equals(QString::fromLatin1(settingKey)))
                       .getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    QStringList ids;
    if (row) {
        // Text that does not parse gives an empty list, and entries that are not strings are
        // skipped, so a damaged row does not stop the printing.
        for (const Json& id : json::parse(row->value.toUtf8()).value_or(Json::array())) {
            if (id.is_string()) {
                ids.append(QString::fromStdString(id.get<std::string>()));
            }
        }
    }
    // A print recorded while this one read wins over the stored list.
    if (!printed_) {
        printed_ = std::move(ids);
    }
}

// The ticket is taken by value because the coroutine may suspend while loading, and the caller's
// object need not last that long.
QCoro::Task<bool> KotAutoPrintLedger::claim(KotTicket ticket, bool retrying)
{
    if (!printed_) {
        auto loading = load();
        co_await std::move(loading);
    }
    const QString& id = ticket.id;
    // A failure counts whether this run of the app saw it or the ticket itself carries it.
    const bool failed = failed_.contains(id) || ticket.hasFailedPrint();
    // A ticket stored as printed whose print failed since was stored before
    // a failed print was told apart from a printed one.
    if (id.isEmpty() || printing_.contains(id) || (failed && !retrying)
        || (printed_->contains(id) && !ticket.hasFailedPrint())) {
        co_return false;
    }
    // Nothing suspends between the test above and this insert, so of two runs that both waited for
    // the load only the first gets the ticket.
    printing_.insert(id);
    co_return true;
}

// Expects a claim before it, since claim is what loads the printed list used here. The sets and
// the list change before the write suspends, so a claim made during the write already sees the
// result. A failure is kept in memory only.
QCoro::Task<> KotAutoPrintLedger::settle(QString ticketId, bool printed)
{
    printing_.remove(ticketId);
    if (!printed) {
        failed_.insert(ticketId);
        co_return;
    }
    failed_.remove(ticketId);
    // Removing the id first avoids duplicates and moves a ticket printed again to the newest end.
    printed_->removeAll(ticketId);
    printed_->append(ticketId);
    // The oldest ids stand in front: with 501 of them, the first one goes.
    if (printed_->size() > capacity) {
        printed_->remove(0, printed_->size() - capacity);
    }
    Json ids = Json::array();
    for (const QString& id : std::as_const(*printed_)) {
        ids.push_back(id.toStdString());
    }
    auto written = database_->localSettings().upsert(LocalSettingsCompanion::insert(
        QString::fromLatin1(settingKey), QString::fromStdString(json::dump(ids))));
    co_await std::move(written);
}

KotAutoPrintSetting::KotAutoPrintSetting(std::shared_ptr<LocalDatabase> database)
    : database_(std::move(database))
{ }

Stream<bool> KotAutoPrintSetting::watch() const
{
    return database_->localSettings()
        .select()
        .where(LocalSettings::key.equals(QString::fromLatin1(settingKey)))
        .streamSingle()
        .map([](const std::optional<LocalSetting>& row) { return row && row->value == u"true"; });
}

QCoro::Task<> KotAutoPrintSetting::set(bool on) const
{
    auto written = database_->localSettings().upsert(LocalSettingsCompanion::insert(
        QString::fromLatin1(settingKey), on ? QStringLiteral("true") : QStringLiteral("false")));
    co_await std::move(written);
}

bool isAutoPrintCandidate(const KotTicket& ticket)
{
    return ticket.autoPrint && ticket.status == u"new" && !ticket.printedAt && !ticket.id.isEmpty();
}

namespace {

// One pass over `tickets`: claims what the ledger lets this device print,
// then prints and reports each. Answers how many were reported and whether
// one printed.
QCoro::Task<std::pair<int, bool>> printClaimedKots(ProviderContainer& container,
    std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets, bool retrying)
{
    const std::shared_ptr<KotAutoPrintLedger> ledger = container.read(kotAutoPrintLedgerProvider);
    const std::shared_ptr<KitchenRepository> repository = container.read(kitchenRepositoryProvider);
    // Every ticket of the pass is claimed before the first is printed, so that
    // a run started meanwhile finds nothing left to print.
    QList<std::pair<KotTicket, PrintPreference>> claimed;
    for (const KotTicket& ticket : tickets) {
        if (!isAutoPrintCandidate(ticket)) {
            continue;
        }
        // Asked before claiming, so that a ticket without a printer holds no claim that would have
        // to be released.
        auto choosing = kotPrintPreference(container, ticket);
        const std::optional<PrintPreference> preference = co_await std::move(choosing);
        if (!preference) {
            continue; // nobody is there to choose a printer
        }
        auto claiming = ledger->claim(ticket, retrying);
        if (co_await std::move(claiming)) {
            claimed.append({ ticket, *preference });
        }
    }
    int reported = 0;
    bool anyPrinted = false;
    for (const auto& [ticket, preference] : claimed) {
        // Stays empty until a print has given an outcome; a ticket skipped below, or an exception
        // before that point, leaves it so and the claim is released.
        std::optional<bool> printed;
        // Caught for each ticket, so that one failure does not keep the rest of the claimed
        // tickets from being printed.
        try {
            // Another device may have printed it since the list was read.
            auto reading = repository->listKots();
            const QList<KotTicket> now = co_await std::move(reading);
            const QString claimedId = ticket.id;
            const auto current = std::find_if(
                now.cbegin(), now.cend(), [&](const KotTicket& listed) { return listed.id == claimedId; });
            if (current != now.cend() && isAutoPrintCandidate(*current)) {
                // Prints the copy just read, not the one from the caller's list, which may be
                // older.
                auto run = printKotCopies(printing, preference, *current, PrintAttendance::unattended);
                const std::optional<QString> failure = co_await std::move(run);
                printed = !failure;
                // Noted before settling and reporting, so a successful print allows the retry pass
                // even if one of those throws.
                anyPrinted = anyPrinted || *printed;
                // Settled before reporting: if the report throws, the ledger still knows that the
                // ticket was printed and refuses it next time. The count below is then not raised.
                auto settling = ledger->settle(ticket.id, *printed);
                co_await std::move(settling);
                auto reporting = reportKotPrint(repository, *current, failure);
                co_await std::move(reporting);
                ++reported;
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << "Printing a new KOT on its own failed:" << error.what();
        }
        if (!printed) {
            ledger->release(ticket.id); // not tried: the next run may
        }
    }
    co_return std::pair { reported, anyPrinted };
}

} // namespace

QCoro::Task<int> printNewKots(
    ProviderContainer& container, std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets)
{
    // Taking the retry uses it up: if the ledger last saw 2 saves and there are now 3, this
    // answers true, and false on the next call with 3.
    bool retrying = container.read(kotAutoPrintLedgerProvider)->takeRetry(kotPrinterSaves(container));
    int reported = 0;
    // Runs at most twice. If A fails and B prints, the second pass claims A again while the ledger
    // refuses B. With every report accepted the answer is 3, as A was reported twice.
    for (;;) {
        auto pass = printClaimedKots(container, printing, tickets, retrying);
        const auto [passReported, anyPrinted] = co_await std::move(pass);
        reported += passReported;
        // A print that succeeded shows the printer works: the tickets whose
        // print failed are tried again, once.
        if (retrying || !anyPrinted) {
            co_return reported;
        }
        retrying = true;
    }
}

int kotPrinterSaves(ProviderContainer& container)
{
    return container.read(printPreferenceSavesProvider).value(PrintArea::kitchenKot);
}

const Provider<std::shared_ptr<KotAutoPrintLedger>> kotAutoPrintLedgerProvider { "kotAutoPrintLedgerProvider",
    [](Ref& ref) {
        // The database is watched, so another database gets a ledger of its own. The saves are
        // only read: watching them would replace the ledger at each save, losing its claims and
        // failures and starting it at the new count, so that takeRetry would see no growth.
        return std::make_shared<KotAutoPrintLedger>(ref.watch(localDatabaseProvider),
            ref.read(printPreferenceSavesProvider).value(PrintArea::kitchenKot));
    } };

const Provider<std::shared_ptr<KotAutoPrintSetting>> kotAutoPrintSettingProvider {
    "kotAutoPrintSettingProvider",
    [](Ref& ref) { return std::make_shared<KotAutoPrintSetting>(ref.watch(localDatabaseProvider)); }
};

// Watching the setting's provider as well makes the stream start anew on the new setting when the
// database is replaced.
const StreamProvider<bool> kotAutoPrintEnabledProvider { "kotAutoPrintEnabledProvider",
    [](Ref& ref) { return ref.watch(kotAutoPrintSettingProvider)->watch(); } };

} // namespace dovrenta

#include "features/kitchen/application/kot_auto_print.h"

#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/utils/json.h"
#include "features/kitchen/application/kot_print_run.h"

#include <QDebug>

#include <algorithm>

namespace dovrenta {

KotAutoPrintLedger::KotAutoPrintLedger(std::shared_ptr<LocalDatabase> database)
    : database_(std::move(database))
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
        for (const Json& id : json::parse(row->value.toUtf8()).value_or(Json::array())) {
            if (id.is_string()) {
                ids.append(QString::fromStdString(id.get<std::string>()));
            }
        }
    }
    // A claim made while this one read wins over the stored list.
    if (!claimed_) {
        claimed_ = std::move(ids);
    }
}

QCoro::Task<bool> KotAutoPrintLedger::claim(QString ticketId)
{
    if (!claimed_) {
        auto loading = load();
        co_await std::move(loading);
    }
    if (ticketId.isEmpty() || claimed_->contains(ticketId)) {
        co_return false;
    }
    claimed_->append(ticketId);
    if (claimed_->size() > capacity) {
        claimed_->remove(0, claimed_->size() - capacity);
    }
    Json ids = Json::array();
    for (const QString& id : *claimed_) {
        ids.push_back(id.toStdString());
    }
    auto written = database_->localSettings().upsert(LocalSettingsCompanion::insert(
        QString::fromLatin1(settingKey), QString::fromStdString(json::dump(ids))));
    co_await std::move(written);
    co_return true;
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

QCoro::Task<int> printNewKots(
    ProviderContainer& container, std::shared_ptr<ReceiptPrintService> printing, QList<KotTicket> tickets)
{
    const std::shared_ptr<KotAutoPrintLedger> ledger = container.read(kotAutoPrintLedgerProvider);
    const std::shared_ptr<KitchenRepository> repository = container.read(kitchenRepositoryProvider);
    // Every ticket of the run is claimed before the first is printed, so that
    // a run started meanwhile finds nothing left to print.
    QList<std::pair<KotTicket, PrintPreference>> claimed;
    for (const KotTicket& ticket : tickets) {
        if (!isAutoPrintCandidate(ticket)) {
            continue;
        }
        auto choosing = kotPrintPreference(container, ticket);
        const std::optional<PrintPreference> preference = co_await std::move(choosing);
        if (!preference) {
            continue; // nobody is there to choose a printer
        }
        auto claiming = ledger->claim(ticket.id);
        if (co_await std::move(claiming)) {
            claimed.append({ ticket, *preference });
        }
    }
    int reported = 0;
    for (const auto& [ticket, preference] : claimed) {
        try {
            // Another device may have printed it since the list was read.
            auto reading = repository->listKots();
            const QList<KotTicket> now = co_await std::move(reading);
            const auto current = std::find_if(
                now.cbegin(), now.cend(), [&](const KotTicket& listed) { return listed.id == ticket.id; });
            if (current == now.cend() || !isAutoPrintCandidate(*current)) {
                continue;
            }
            auto run
                = printKotAndReport(repository, printing, preference, *current, PrintAttendance::unattended);
            co_await std::move(run);
            ++reported;
        } catch (const std::exception& error) {
            qWarning().noquote() << "Printing a new KOT on its own failed:" << error.what();
        }
    }
    co_return reported;
}

const Provider<std::shared_ptr<KotAutoPrintLedger>> kotAutoPrintLedgerProvider { "kotAutoPrintLedgerProvider",
    [](Ref& ref) { return std::make_shared<KotAutoPrintLedger>(ref.watch(localDatabaseProvider)); } };

const Provider<std::shared_ptr<KotAutoPrintSetting>> kotAutoPrintSettingProvider {
    "kotAutoPrintSettingProvider",
    [](Ref& ref) { return std::make_shared<KotAutoPrintSetting>(ref.watch(localDatabaseProvider)); }
};

const StreamProvider<bool> kotAutoPrintEnabledProvider { "kotAutoPrintEnabledProvider",
    [](Ref& ref) { return ref.watch(kotAutoPrintSettingProvider)->watch(); } };

} // namespace dovrenta

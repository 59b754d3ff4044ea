#include "core/database/local_database.h"

#include "core/database/local_database_migration.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace dovrenta {

namespace {

const QString defaultFileName = QStringLiteral("tervane_delivery");

// Runs on the worker when the file opens.
QString documentsFile(const QString& fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        throw sql::Error(QStringLiteral("The documents folder is not available."));
    }
    return QDir(folder).filePath(fileName + u".sqlite");
}

// A connection to "<fileName>.sqlite" in the documents folder, opened on first use.
std::shared_ptr<sql::Connection> openConnection(const QString& fileName = defaultFileName)
{
    return sql::Connection::create([fileName] { return documentsFile(fileName); });
}

bool isUuid(const QString& text)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return uuid.match(text).hasMatch();
}

} // namespace

LocalDatabase::LocalDatabase()
    : LocalDatabase(openConnection())
{ }

LocalDatabase::LocalDatabase(std::shared_ptr<sql::Connection> connection)
    : connection_(std::move(connection))
{
    connection_->setSchema({ schemaVersion, migration() });
}

std::shared_ptr<LocalDatabase> LocalDatabase::forTenant(const QString& tenantId)
{
    // The id becomes part of a file name; only the UUID form, which can hold
    // no path separator, may.
    if (!isUuid(tenantId)) {
        return std::make_shared<LocalDatabase>(sql::Connection::create([]() -> QString {
            throw sql::Error(QStringLiteral("The tenant id is not a UUID, so it names no database file."));
        }));
    }
    return std::make_shared<LocalDatabase>(openConnection(u"dovrenta_tenant_" + tenantId));
}

sql::MigrationStrategy LocalDatabase::migration()
{
    return localDatabaseMigration();
}

QCoro::Task<> LocalDatabase::clearAuthenticatedData(Keep keep) const
{
    sql::Batch batch;
    if (keep == Keep::settings) {
        batch.deleteAll<QueuedApiActions>();
        batch.deleteAll<LocalPosDrafts>();
    }
    batch.deleteAll<LocalDashboardSnapshots>();
    batch.deleteAll<LocalCatalogItems>();
    batch.deleteAll<LocalCatalogCategories>();
    batch.deleteAll<LocalCustomerLocations>();
    batch.deleteAll<LocalCustomers>();
    batch.deleteAll<LocalExpenses>();
    batch.deleteAll<LocalOrders>();
    batch.deleteAll<LocalUsers>();
    return connection_->transaction(
        [batch = std::move(batch), clearings = clearings_](sql::Session& session) {
            // Raised first, on the worker: a pull that writes after this clearing
            // began sees it, whether this transaction commits or not.
            ++*clearings;
            session.run(batch);
        });
}

QCoro::Task<> LocalDatabase::close() const
{
    return connection_->close();
}

} // namespace dovrenta

#include "core/storage/windows_storage_migration.h"

#include "core/storage/application_support_folder.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dovrenta {

namespace {

using namespace std::chrono_literals;

void copyFile(const QFileInfo& source, const QString& destination)
{
    const QString temporary = destination + QLatin1String(WindowsStorageMigration::temporarySuffix);
    // A leftover of an earlier, interrupted import is replaced.
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary)) {
        throw LegacyImportError(QStringLiteral("Cannot replace %1.").arg(temporary));
    }
    QFile file(source.filePath());
    if (!file.copy(temporary)) {
        throw LegacyImportError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source.filePath(), temporary, file.errorString()));
    }
    QFile copy(temporary);
    if (!copy.rename(destination)) {
        throw LegacyImportError(
            QStringLiteral("Cannot move %1 to %2: %3").arg(temporary, destination, copy.errorString()));
    }
}

void writeMarker(const QString& path)
{
    QFile marker(path);
    const QByteArray text(WindowsStorageMigration::markerText);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(text) != text.size()
        || !marker.flush()) {
        throw LegacyImportError(QStringLiteral("Cannot write %1: %2").arg(path, marker.errorString()));
    }
}

} // namespace

QCoro::Task<> WindowsStorageMigration::migrate()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty()) {
        co_return;
    }
    const QString target = applicationSupportFolder();
    const QString legacyFolder = QDir(appData).filePath(QLatin1String(legacyFolderName));
    co_await importLegacy(legacyFolder, target);
}

QCoro::Task<> WindowsStorageMigration::importLegacy(QString legacyFolder, QString targetFolder)
{
    if (QFileInfo(legacyFolder).absoluteFilePath() == QFileInfo(targetFolder).absoluteFilePath()) {
        co_return;
    }
    const QString marker = QDir(targetFolder).filePath(QLatin1String(markerFileName));
    if (QFileInfo::exists(marker)) {
        co_return;
    }
    if (!QFileInfo(legacyFolder).isDir()) {
        co_return;
    }
    co_await copyMissing(legacyFolder, targetFolder);
    writeMarker(marker);
}

QCoro::Task<> WindowsStorageMigration::copyMissing(QString sourceFolder, QString targetFolder)
{
    const QDir source(sourceFolder);
    if (!source.exists()) {
        co_return;
    }
    // QDir lists an unreadable folder as empty; that must fail the import
    // rather than end it.
    if (const QFileInfo folder(sourceFolder); !folder.isReadable() || !folder.isExecutable()) {
        throw LegacyImportError(QStringLiteral("Cannot list the folder %1.").arg(sourceFolder));
    }
    if (!QDir().mkpath(targetFolder)) {
        throw LegacyImportError(QStringLiteral("Cannot create the folder %1.").arg(targetFolder));
    }
    const QDir target(targetFolder);
    const QFileInfoList entries = source.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString destination = target.filePath(entry.fileName());
        if (entry.isSymLink()) {
            continue;
        }
        if (entry.isDir()) {
            co_await copyMissing(entry.filePath(), destination);
        } else if (entry.isFile()) {
            // A file present in the target is never overwritten.
            if (!QFileInfo(destination).isFile()) {
                copyFile(entry, destination);
            }
            // Lets the event loop run between files: a large legacy folder
            // must not freeze the program while it is imported.
            co_await QCoro::sleepFor(0ms);
        }
    }
}

} // namespace dovrenta

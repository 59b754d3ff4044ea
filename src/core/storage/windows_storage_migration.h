#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace dovrenta {

// A file, folder or marker of the legacy import that could not be read or
// written; the message is the file system's.
class LegacyImportError : public std::runtime_error {
public:
    explicit LegacyImportError(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
};

// The one-time import of the data folder that older installations kept under
// another name ("Tervane Tech/Brasvella" in the folder named by APPDATA) into
// the application-support folder. Only files missing in the target are
// copied, each through a temporary ".migrating" file; the legacy folder is
// only read. A marker file ends the import for good once every copy succeeded.
class WindowsStorageMigration {
public:
    WindowsStorageMigration() = delete;

    static constexpr char legacyFolderName[] = "Tervane Tech/Brasvella";
    static constexpr char markerFileName[] = ".legacy-data-imported";
    static constexpr char markerText[] = "Imported once; legacy source preserved.";
    static constexpr char temporarySuffix[] = ".migrating";

    // Imports the legacy folder of APPDATA; nothing when APPDATA is not set.
    // Throws LegacyImportError or PlatformFolderError.
    static QCoro::Task<> migrate();

    // Copies what `legacyFolder` holds and `targetFolder` lacks, then writes
    // the marker; nothing when the marker exists, when the legacy folder does
    // not, or when both are the same folder.
    static QCoro::Task<> importLegacy(QString legacyFolder, QString targetFolder);

    // Copies every file of `sourceFolder` (recursively, depth first) that is
    // missing in `targetFolder`; links are left alone.
    static QCoro::Task<> copyMissing(QString sourceFolder, QString targetFolder);
};

} // namespace dovrenta

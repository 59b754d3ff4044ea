#include "core/storage/windows_storage_migration.h"

#include "core/storage/application_support_folder.h"
#include "run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace dovrenta {
namespace {

using test::runTask;
using Tree = std::map<QString, QByteArray>;

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void writeTree(const QString& root, const Tree& tree)
{
    for (const auto& [path, content] : tree) {
        writeFile(QDir(root).filePath(path), content);
    }
}

// Every file under `root` (hidden ones too) by relative path.
Tree readTree(const QString& root)
{
    Tree tree;
    QDirIterator it(
        root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        tree[QDir(root).relativeFilePath(path)] = file.readAll();
    }
    return tree;
}

class WindowsStorageMigrationTest : public testing::Test {
protected:
    void import() { runTask(WindowsStorageMigration::importLegacy(legacy(), target())); }
    QString legacy() const { return dirs.filePath(u"legacy"_qs); }
    QString target() const { return dirs.filePath(u"target"_qs); }

    QTemporaryDir dirs;
    const QByteArray marker = "Imported once; legacy source preserved.";
};

TEST_F(WindowsStorageMigrationTest, CopiesTheMissingFilesOfANestedTreeThenWritesTheMarker)
{
    const Tree legacyFiles {
        { u"dovrenta_tenant_1.sqlite"_qs, "db" },
        { u".hidden"_qs, "h" },
        { u"tenants/a/logo"_qs, "new logo" },
        { u"tenants/a/deep/er/notes.txt"_qs, "notes" },
        { u"kept.txt"_qs, "legacy copy" },
    };
    writeTree(legacy(), legacyFiles);
    writeTree(target(),
        { { u"kept.txt"_qs, "target copy" }, { u"tenants/a/logo.migrating"_qs, "half-copied leftover" } });
    ASSERT_TRUE(
        QFile::link(QDir(legacy()).filePath(u"kept.txt"_qs), QDir(legacy()).filePath(u"link.txt"_qs)));

    import();
    const Tree expected {
        { u".legacy-data-imported"_qs, marker },
        { u"dovrenta_tenant_1.sqlite"_qs, "db" },
        { u".hidden"_qs, "h" },
        { u"tenants/a/logo"_qs, "new logo" },
        { u"tenants/a/deep/er/notes.txt"_qs, "notes" },
        { u"kept.txt"_qs, "target copy" },
    };
    EXPECT_EQ(readTree(target()), expected);
    // The legacy folder is only read.
    Tree legacyNow = readTree(legacy());
    legacyNow.erase(u"link.txt"_qs);
    EXPECT_EQ(legacyNow, legacyFiles);

    // Once the marker exists the legacy folder is not looked at again.
    writeFile(QDir(legacy()).filePath(u"later.txt"_qs), "later");
    import();
    EXPECT_EQ(readTree(target()), expected);
}

TEST_F(WindowsStorageMigrationTest, NothingHappensWithoutALegacyFolderOrForTheSameFolder)
{
    import();
    EXPECT_FALSE(QFileInfo::exists(target()));

    writeTree(target(), { { u"a.txt"_qs, "a" } });
    runTask(WindowsStorageMigration::importLegacy(target() + u"/../target"_qs, target()));
    EXPECT_EQ(readTree(target()), (Tree { { u"a.txt"_qs, "a" } }));

    // The check is repeated at the next start, which finds the folder.
    writeTree(legacy(), { { u"b.txt"_qs, "b" } });
    import();
    EXPECT_EQ(readTree(target()),
        (Tree { { u".legacy-data-imported"_qs, marker }, { u"a.txt"_qs, "a" }, { u"b.txt"_qs, "b" } }));
}

TEST_F(WindowsStorageMigrationTest, AFailingCopyFailsWithoutTheMarkerAndTheNextRunResumes)
{
    writeTree(legacy(), { { u"a.txt"_qs, "a" }, { u"photos/p.jpg"_qs, "p" } });
    // A file where the legacy tree has a folder: that folder cannot be created.
    writeTree(target(), { { u"photos"_qs, "in the way" } });

    EXPECT_THROW(import(), LegacyImportError);
    EXPECT_FALSE(QFileInfo::exists(QDir(target()).filePath(u".legacy-data-imported"_qs)));

    ASSERT_TRUE(QFile::remove(QDir(target()).filePath(u"photos"_qs)));
    import();
    EXPECT_EQ(readTree(target()),
        (Tree {
            { u".legacy-data-imported"_qs, marker }, { u"a.txt"_qs, "a" }, { u"photos/p.jpg"_qs, "p" } }));
}

TEST_F(WindowsStorageMigrationTest, MigrateReadsTheLegacyFolderOfAppData)
{
    const QString appSupport = applicationSupportFolder();
    qunsetenv("APPDATA");
    runTask(WindowsStorageMigration::migrate());
    EXPECT_FALSE(QFileInfo::exists(appSupport));

    writeTree(dirs.filePath(u"roaming/Tervane Tech/Brasvella"_qs), { { u"settings.json"_qs, "{}" } });
    qputenv("APPDATA", dirs.filePath(u"roaming"_qs).toUtf8());
    runTask(WindowsStorageMigration::migrate());
    qunsetenv("APPDATA");
    EXPECT_EQ(readTree(appSupport),
        (Tree { { u".legacy-data-imported"_qs, marker }, { u"settings.json"_qs, "{}" } }));
}

} // namespace
} // namespace dovrenta

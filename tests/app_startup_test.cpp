/*
 * Runs the whole application start against a temporary roaming folder and a bare content widget.
 * The order under test is: first frame, import of the legacy folder, then the cloud core and the
 * root view. A failed import ends the start at an error screen, with neither of the last two in
 * place.
 */
#include "app/dovrenta_app.h"
#include "app_startup.h"

#include "core/engine/engine.h"
#include "core/engine/engine_context_provider.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/storage/application_support_folder.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

void writeFile(const QString& path, const QByteArray& content)
{
    // The parent folders must exist first, since QFile does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class AppStartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before startApplication runs, so that the legacy folder is looked for inside the
        // temporary one.
        qputenv("APPDATA", roaming.path().toUtf8());
        engine.onFirstFrame([this] {
            ++firstFrames;
            // Records whether the root view was already there when the first frame came, which
            // cannot be told afterwards.
            rootViewAtFirstFrame = contentView.findChild<RootProviderScope*>() != nullptr;
        });
    }
    void TearDown() override { qunsetenv("APPDATA"); }

    QString legacyFile(const QString& name) const
    {
        return QDir(roaming.path()).filePath(u"Tervane Tech/Brasvella/"_qs + name);
    }

    QTemporaryDir roaming;
    // Declared before engine, which is constructed over it and so must be destroyed first.
    QWidget contentView;
    Engine engine { contentView, std::make_shared<MethodChannelRegistry>(), {} };
    FirebaseCore cloud;
    int firstFrames = 0;
    bool rootViewAtFirstFrame = false;
};

TEST_F(AppStartupTest, ImportsTheLegacyFolderThenStartsTheCloudCoreAndTheRootView)
{
    writeFile(legacyFile(u"tenants/t1/logo"_qs), "logo");

    runTask(startApplication(engine, cloud));

    QFile imported(QDir(applicationSupportFolder()).filePath(u"tenants/t1/logo"_qs));
    ASSERT_TRUE(imported.open(QIODevice::ReadOnly));
    EXPECT_EQ(imported.readAll(), "logo");
    // The import leaves this marker file in the support folder beside the copied data.
    EXPECT_TRUE(QFileInfo::exists(QDir(applicationSupportFolder()).filePath(u".legacy-data-imported"_qs)));
    ASSERT_TRUE(cloud.hasApp());
    EXPECT_EQ(*cloud.options(), FirebaseBootstrap::builtInDefaultOptions());
    auto* root = contentView.findChild<RootProviderScope*>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->container().read(engineContextProvider), EngineContext::of(engine));
    EXPECT_NE(root->findChild<DovrentaApp*>(), nullptr);
    EXPECT_EQ(contentView.findChild<QLabel*>(QLatin1String(startupErrorTextName)), nullptr);
    EXPECT_EQ(firstFrames, 1);
    // The window goes up before the root view is built, and nothing is left of its first frame.
    EXPECT_FALSE(rootViewAtFirstFrame);
    // Direct children only: the root view must be the single one, so any widget put up for the
    // first frame has to be gone by now.
    EXPECT_EQ(contentView.findChildren<QWidget*>(Qt::FindDirectChildrenOnly), QList<QWidget*> { root });
}

TEST_F(AppStartupTest, AFailedImportShowsOnlyTheErrorScreen)
{
    writeFile(legacyFile(u"photos/p.jpg"_qs), "p");
    // A plain file takes the name of the folder that photos/p.jpg has to be copied into, which
    // makes the import fail.
    writeFile(QDir(applicationSupportFolder()).filePath(u"photos"_qs), "a file where the folder belongs");

    runTask(startApplication(engine, cloud));

    auto* text = contentView.findChild<QLabel*>(QLatin1String(startupErrorTextName));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), legacyImportFailedMessage());
    // The start and end of the text are pinned; the contact between them is left open.
    EXPECT_TRUE(text->text().startsWith(
        u"Dovrenta could not copy your existing app data. Close the app and retry, or contact "_qs));
    EXPECT_TRUE(text->text().endsWith(u". Your original data has been preserved."_qs));
    EXPECT_FALSE(cloud.hasApp());
    EXPECT_EQ(contentView.findChild<RootProviderScope*>(), nullptr);
    EXPECT_EQ(firstFrames, 1);
}

} // namespace
} // namespace dovrenta

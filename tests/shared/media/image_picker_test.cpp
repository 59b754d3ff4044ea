#include "core/localization/app_localization_providers.h"
#include "core/permissions/desktop_permission_platform.h"
#include "core/permissions/media_permission_providers.h"
#include "run_task.h"
#include "shared/media/camera_capture_dialog.h"
#include "shared/media/image_picker.h"
#include "support/fake_dialogs.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The permission dialogs: the no-camera notice answers `useFile`.
class NoCameraAnswers final : public PermissionPrompts {
public:
    bool useFile = true;
    int noCameraShown = 0;

    QCoro::Task<bool> showExplanation(QPointer<QWidget>, PermissionExplanation) override { co_return true; }
    QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget>, PermissionBlockedPrompt) override
    {
        co_return false;
    }
    QCoro::Task<bool> showNoCamera(QPointer<QWidget>, NoCameraNotice) override
    {
        ++noCameraShown;
        co_return useFile;
    }
};

// The real picker on a computer without a camera, whose file dialog answers
// what the test sets.
class ImagePickerTest : public testing::Test {
protected:
    ImagePickerTest()
        : container({ permissionPlatformProvider.overrideWithValue(std::shared_ptr<PermissionPlatform>(
                          std::make_shared<DesktopPermissionPlatform>(devices.path()))),
            permissionPromptsProvider.overrideWithValue(std::shared_ptr<PermissionPrompts>(prompts)),
            dialogsProvider.overrideWithValue(std::shared_ptr<Dialogs>(dialogs)),
            devicePhotoFolderProvider.overrideWithValue(photos),
            activeTranslationsProvider.overrideWithValue(AppTranslations(QStringLiteral("en"))) })
    { }

    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile out(picked.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }

    QStringList photoFiles() const { return QDir(photos->folder()).entryList(QDir::Files); }

    QTemporaryDir devices;
    QTemporaryDir picked;
    QTemporaryDir media;
    std::shared_ptr<NoCameraAnswers> prompts = std::make_shared<NoCameraAnswers>();
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    std::shared_ptr<PhotoFolder> photos
        = std::make_shared<PhotoFolder>(media.filePath(QStringLiteral("photos")));
    ProviderContainer container;
    QWidget screen;
};

TEST_F(ImagePickerTest, WithoutACameraTheChosenFileBecomesABoundedJpegInThePhotoFolder)
{
    QImage phone(4032, 3024, QImage::Format_RGB32);
    phone.fill(QColor(200, 120, 40));
    const QString original = picked.filePath(QStringLiteral("parcel.png"));
    ASSERT_TRUE(phone.save(original));
    dialogs->pickedFile = original;

    const auto picker = container.read(imagePickerProvider);
    const std::optional<QString> photo = test::runTask(picker->capture(&screen, {}));
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(prompts->noCameraShown, 1);
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].title, QStringLiteral("Choose a picture"));
    EXPECT_TRUE(photos->isOwnPhoto(*photo));
    QImageReader reader(*photo);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 1200));
    EXPECT_TRUE(QFile::exists(original));

    // Declining the offer opens nothing and gives nothing.
    prompts->useFile = false;
    EXPECT_EQ(test::runTask(picker->capture(&screen, {})), std::nullopt);
    EXPECT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(photoFiles().size(), 1);
}

TEST_F(ImagePickerTest, AFileThatIsNoPictureIsRefusedAndLeavesNoPhoto)
{
    dialogs->pickedFile = file(QStringLiteral("parcel.jpg"), "GIF89a but really a shopping list");
    const auto picker = container.read(imagePickerProvider);
    try {
        test::runTask(picker->pickFromFiles(&screen, {}));
        ADD_FAILURE() << "a text file gave a photo";
    } catch (const PictureFileError& error) {
        EXPECT_EQ(error.problem(), PictureProblem::notAPicture);
    }
    EXPECT_TRUE(photoFiles().isEmpty());

    // A cancelled dialog and a screen that is gone give nothing.
    dialogs->pickedFile.reset();
    EXPECT_EQ(test::runTask(picker->pickFromFiles(&screen, {})), std::nullopt);
    EXPECT_EQ(test::runTask(picker->capture(nullptr, {})), std::nullopt);
    EXPECT_EQ(dialogs->fileRequests.size(), 2);
}

TEST_F(ImagePickerTest, AFolderOfTheCallersOwnReceivesTheCopy)
{
    QImage dish(800, 600, QImage::Format_RGB32);
    dish.fill(Qt::white);
    const QString original = picked.filePath(QStringLiteral("dish.jpg"));
    ASSERT_TRUE(dish.save(original));
    dialogs->pickedFile = original;
    const auto items = std::make_shared<const PhotoFolder>(media.filePath(QStringLiteral("items")));

    const auto picker = container.read(imagePickerProvider);
    const std::optional<QString> copy
        = test::runTask(picker->pickFromFiles(&screen, { .folder = items, .format = { .maxSide = 300 } }));
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(items->isOwnPhoto(*copy));
    EXPECT_FALSE(photos->isOwnPhoto(*copy));
    EXPECT_EQ(QImageReader(*copy).size(), QSize(300, 225));
}

TEST(CameraCaptureTest, WithoutACameraTakingAPhotoFailsAsTheCameraNotOpening)
{
    if (camera_capture::hasCamera()) {
        GTEST_SKIP() << "this computer has a camera";
    }
    QWidget screen;
    try {
        test::runTask(camera_capture::takePhoto(&screen, {}));
        ADD_FAILURE() << "a photo without a camera";
    } catch (const PictureFileError& error) {
        EXPECT_EQ(error.problem(), PictureProblem::cameraFailed);
        EXPECT_EQ(pictureProblemText(AppTranslations(QStringLiteral("en")), std::current_exception()),
            QStringLiteral("We could not open the camera."));
    }
}

} // namespace
} // namespace dovrenta

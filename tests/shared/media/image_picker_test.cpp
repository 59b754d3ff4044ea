/*
 * Runs the picture picker from the request to the stored file, with the dialogs faked and the
 * files real. In the picker tests a provider container hands the real picker a platform without a
 * camera, scripted prompts and a temporary photo folder, so a capture goes from the no-camera
 * notice to the file dialog and on to a scaled copy. Other tests call the layers below directly:
 * the file modes of stored pictures, and the camera dialog, which reports through a shared
 * Outcome. The coroutine calls go through runTask, which hands back their result or throws their
 * exception into the test.
 */
#include "core/localization/app_localization_providers.h"
#include "core/permissions/desktop_permission_platform.h"
#include "core/permissions/media_permission_providers.h"
#include "file_modes.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/media/camera_capture_dialog.h"
#include "shared/media/image_picker.h"
#include "shared/media/picture_files.h"
#include "shared/theme/app_theme.h"
#include "support/fake_dialogs.h"
#include "support/fake_image_picker.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QCamera>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The permission dialogs: the no-camera notice answers `useFile`.
class NoCameraAnswers final : public PermissionPrompts {
public:
    bool useFile = true;
    // Shows that a capture really came by the notice and did not go straight to the file dialog.
    int noCameraShown = 0;

    QCoro::Task<bool> showExplanation(QPointer<QWidget>, PermissionExplanation) override { co_return true; }
    QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget>, PermissionBlockedPrompt) override
    {
        // Answers no, so a blocked permission would end the request here; the tests below expect
        // the no-camera notice instead.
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
    // The platform looks for devices in an empty temporary folder, so it finds no camera even on a
    // machine that has one. Members are initialised in the order of their declaration, so whatever
    // the overrides use must stay declared above the container.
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
        // The file is closed when `out` goes out of scope, so the caller gets a path whose bytes
        // are already written.
        return out.fileName();
    }

    // A folder that was never made lists as empty too, so a refused picture may leave either no
    // folder or an empty one.
    QStringList photoFiles() const { return QDir(photos->folder()).entryList(QDir::Files); }

    QTemporaryDir devices;
    QTemporaryDir picked;
    QTemporaryDir media;
    std::shared_ptr<NoCameraAnswers> prompts = std::make_shared<NoCameraAnswers>();
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    // Lies below `media`, which therefore has to be declared first. The test makes no such folder
    // itself; storing a photo does.
    std::shared_ptr<PhotoFolder> photos
        = std::make_shared<PhotoFolder>(media.filePath(QStringLiteral("photos")));
    ProviderContainer container;
    QWidget screen;
};

TEST_F(ImagePickerTest, WithoutACameraTheChosenFileBecomesABoundedJpegInThePhotoFolder)
{
    // The longer side is brought down to 1600 and the other follows: 3024 * 1600 / 4032 = 1200,
    // the size expected below.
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
    // The picker copies and does not move: the user's own file stays.
    EXPECT_TRUE(QFile::exists(original));

    // Declining the offer opens nothing and gives nothing.
    prompts->useFile = false;
    EXPECT_EQ(test::runTask(picker->capture(&screen, {})), std::nullopt);
    // Still the one request and the one photo of the first capture: the refusal ended the second
    // before the file dialog.
    EXPECT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(photoFiles().size(), 1);
}

TEST_F(ImagePickerTest, AFileThatIsNoPictureIsRefusedAndLeavesNoPhoto)
{
    // Both the .jpg name and the GIF signature at the start promise a picture, so neither the
    // extension nor the first bytes may be enough to accept a file.
    dialogs->pickedFile = file(QStringLiteral("parcel.jpg"), "GIF89a but really a shopping list");
    const auto picker = container.read(imagePickerProvider);
    // Caught by hand and not with EXPECT_THROW, because the problem inside the error is checked as
    // well.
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
    // The refused file and the cancelled dialog make two requests; the capture without a screen
    // never got as far as a dialog.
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
    // The folder given with the request takes the place of the provider's photo folder, and
    // maxSide that of the usual bound: 800 x 600 becomes 300 x 225, as 600 * 300 / 800 = 225.
    const std::optional<QString> copy
        = test::runTask(picker->pickFromFiles(&screen, { .folder = items, .format = { .maxSide = 300 } }));
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(items->isOwnPhoto(*copy));
    EXPECT_FALSE(photos->isOwnPhoto(*copy));
    EXPECT_EQ(QImageReader(*copy).size(), QSize(300, 225));
}

// Stores a white picture twice below `top`: copied from a file as
// media/items/copy.jpg and written as a camera's photo, photos/proof/photo.jpg.
void storeACopyAndAPhoto(const QTemporaryDir& top)
{
    QImage dish(64, 48, QImage::Format_RGB32);
    dish.fill(Qt::white);
    const QString original = top.filePath(u"dish.png"_qs);
    EXPECT_TRUE(dish.save(original));
    // The two ways a picture gets stored, from a file and from an image in memory. Neither target
    // folder is made here, so both calls must make the missing ones.
    test::runTask(picture_files::writeCopy(original, top.filePath(u"media/items/copy.jpg"_qs), {}));
    test::runTask(picture_files::writeImage(dish, top.filePath(u"photos/proof/photo.jpg"_qs), {}));
}

// A copied picture and a camera's photo: another user of the computer reads
// neither them nor the folders made for them.
TEST(PictureFilesTest, CopiesAndPhotosAreKeptForTheirOwnerAlone)
{
    QTemporaryDir top;
    storeACopyAndAPhoto(top);
    // Modes are listed from the outermost folder inwards. The folder in between, `media`, is as
    // closed as the one that holds the picture.
    EXPECT_EQ(test::modesBelow(top.path(), top.filePath(u"media/items/copy.jpg"_qs)),
        (QStringList { u"media 700"_qs, u"media/items 700"_qs, u"media/items/copy.jpg 600"_qs }));
    EXPECT_EQ(test::modesBelow(top.path(), top.filePath(u"photos/proof/photo.jpg"_qs)),
        (QStringList { u"photos 700"_qs, u"photos/proof 700"_qs, u"photos/proof/photo.jpg 600"_qs }));
}

// A folder of copies or photos that an earlier version made open to all is
// closed to others by the next picture stored in it; the pictures it held
// before are then out of their reach too.
TEST(PictureFilesTest, AFolderMadeOpenToAllBeforeIsClosedByTheNextPicture)
{
    QTemporaryDir top;
    const auto openToAll = [&top](const QString& folder) {
        EXPECT_TRUE(QDir().mkpath(top.filePath(folder)));
        const QString earlier = top.filePath(folder + u"/earlier.jpg"_qs);
        // The unnamed QFile is closed at the end of the statement and leaves an empty file behind.
        EXPECT_TRUE(QFile(earlier).open(QIODevice::WriteOnly));
        EXPECT_TRUE(test::setMode(top.filePath(folder), 0755));
        // The parent is opened as well: for `media/items` this path is `media`. Setting each mode
        // explicitly keeps the umask of the test run out of the result.
        EXPECT_TRUE(test::setMode(top.filePath(QFileInfo(folder).path()), 0755));
        EXPECT_TRUE(test::setMode(earlier, 0644));
    };
    openToAll(u"media/items"_qs);
    openToAll(u"photos/proof"_qs);
    storeACopyAndAPhoto(top);
    // Only the folder that directly holds the new picture changes, from 755 to 700. The parent and
    // the earlier file keep their modes, but without search permission on `items` others cannot
    // reach the file.
    EXPECT_EQ(test::modesBelow(top.path(), top.filePath(u"media/items/earlier.jpg"_qs)),
        (QStringList { u"media 755"_qs, u"media/items 700"_qs, u"media/items/earlier.jpg 644"_qs }));
    EXPECT_EQ(test::modesBelow(top.path(), top.filePath(u"photos/proof/earlier.jpg"_qs)),
        (QStringList { u"photos 755"_qs, u"photos/proof 700"_qs, u"photos/proof/earlier.jpg 644"_qs }));
}

TEST(CameraCaptureTest, WithoutACameraTakingAPhotoFailsAsTheCameraNotOpening)
{
    // With a camera present the call would not have to fail, so the test has nothing to check
    // there.
    if (camera_capture::hasCamera()) {
        GTEST_SKIP() << "this computer has a camera";
    }
    QWidget screen;
    try {
        test::runTask(camera_capture::takePhoto(&screen, {}));
        ADD_FAILURE() << "a photo without a camera";
    } catch (const PictureFileError& error) {
        EXPECT_EQ(error.problem(), PictureProblem::cameraFailed);
        // std::current_exception() is null outside a handler, so the text has to be asked for
        // inside the catch block.
        EXPECT_EQ(pictureProblemText(AppTranslations(QStringLiteral("en")), std::current_exception()),
            QStringLiteral("We could not open the camera."));
    }
}

TEST(FakeImagePickerTest, AnswersOwnPhotosACancelOrAFailureAsTheRealPickerDoes)
{
    QTemporaryDir media;
    const auto photos = std::make_shared<const PhotoFolder>(media.filePath(QStringLiteral("photos")));
    test::FakeImagePicker picker(photos);
    const std::optional<QString> photo = test::runTask(picker.capture(nullptr, {}));
    ASSERT_TRUE(photo);
    EXPECT_TRUE(photos->isOwnPhoto(*photo));
    EXPECT_EQ(QImageReader(*photo).size(), QSize(64, 48));

    picker.cancel = true;
    EXPECT_EQ(test::runTask(picker.pickFromFiles(nullptr, {})), std::nullopt);
    picker.failure = PictureProblem::cameraFailed;
    // `cancel` is still set here, so this also shows that a failure goes before a cancel.
    EXPECT_THROW(test::runTask(picker.capture(nullptr, {})), PictureFileError);
    // Calls are counted whatever their outcome: one capture gave a photo and one threw, and the
    // single file pick was cancelled.
    EXPECT_EQ(picker.captures, 2);
    EXPECT_EQ(picker.filePicks, 1);
}

class CameraDialogTest : public test::ThemedTest { };

TEST_F(CameraDialogTest, TheCameraDialogCapturesOnlyOnceTheCameraIsReadyAndEndsAFailureAsOne)
{
    AppTheme::dark().apply(*qApp);
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Shared with the dialog and read here after the dialog has ended.
    auto outcome = std::make_shared<camera_capture::Outcome>();
    const QPointer<QDialog> dialog = camera_capture::newCameraDialog(
        &window, { u"Take photo"_qs, u"Cancel"_qs, u"Capture"_qs }, outcome);
    // open() returns at once, where exec() would block in a loop of its own, so the test can act
    // on the dialog while it is up.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* capture = dialog->findChild<QPushButton*>(QLatin1String(camera_capture::captureButtonName));
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->isEnabled()) << "no photo before the camera is ready";
    EXPECT_FALSE(test::saveWidgetPng(dialog, QStringLiteral("camera_capture_dialog")).isEmpty());
    EXPECT_EQ(test::layoutFaults(dialog), QStringList());

    // A camera that fails ends the dialog as a failure, never as a photo.
    auto* camera = dialog->findChild<QCamera*>();
    ASSERT_TRUE(camera);
    // Emitting the signal by hand needs no camera. The checks follow without a wait, so the dialog
    // has to close within the emit itself.
    Q_EMIT camera->errorOccurred(QCamera::CameraError, u"The device is busy."_qs);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(outcome->photo);
    EXPECT_EQ(outcome->failure, u"The device is busy.");
    delete dialog.data();

    // Cancel ends it with nothing.
    auto cancelled = std::make_shared<camera_capture::Outcome>();
    const QPointer<QDialog> second = camera_capture::newCameraDialog(&window, {}, cancelled);
    second->open();
    // Found by object name, so the empty labels passed above do not matter. click() runs the
    // connected slots before it returns.
    second->findChild<QPushButton*>(QLatin1String(camera_capture::cancelButtonName))->click();
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(cancelled->photo);
    // Neither a cancel nor a failure has a photo; the empty failure text is what tells them apart.
    EXPECT_TRUE(cancelled->failure.isEmpty());
    delete second.data();
}

} // namespace
} // namespace dovrenta

/*
 * Checks how pictures enter, stay in and leave a PhotoFolder, using real files in temporary
 * folders. An import from a file or a store from memory yields a new scaled JPEG or throws
 * PictureFileError; isOwnPhoto then decides by the real place of a path whether it belongs to the
 * folder, and removeUnused sweeps copies by a keep list and a time. One table pairs the kinds of
 * input file written by pictureFile with the size or problem expected. Another pairs paths with
 * the answer of isOwnPhoto.
 */
#include "core/localization/app_translations.h"
#include "run_task.h"
#include "shared/media/photo_folder.h"
#include "shared/media/picture_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(PhotoFolderTest, APickedPictureBecomesAScaledJpegCopyInTheFolder)
{
    QTemporaryDir picked;
    QTemporaryDir media;
    const QString folder = media.filePath(QStringLiteral("items"));
    const QString source = picked.filePath(QStringLiteral("dish.png"));
    QImage wide(3200, 1000, QImage::Format_ARGB32);
    // Half transparent on purpose: JPEG has no alpha channel, so the copy must come out as plain
    // RGB. The width sets the scale, 3200 to 1600, which takes the height from 1000 to 500.
    wide.fill(QColor(200, 40, 40, 128));
    ASSERT_TRUE(wide.save(source));

    const PhotoFolder images(folder);
    const QString copy = test::runTask(images.import(source));
    EXPECT_TRUE(images.isOwnPhoto(copy));
    EXPECT_TRUE(copy.endsWith(u".jpg"));
    QImageReader reader(copy);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 500));
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32) << "flattened on white";
    EXPECT_TRUE(QFile::exists(source)); // the picked file stays where it was
    EXPECT_NE(test::runTask(images.import(source)), copy); // each pick its own copy

    // Copies that no item uses go, unless written after the sweep began.
    const QDateTime sweep = QDateTime::currentDateTimeUtc().addSecs(5);
    const QString unused = test::runTask(images.import(source));
    test::runTask(images.removeUnused({ copy }, sweep));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(unused));
    const QString fresh = test::runTask(images.import(source));
    // The sweep now begins 3595 seconds in the past (5 - 3600), so `fresh` is newer than it and
    // stays although the keep list does not name it.
    test::runTask(images.removeUnused({ copy }, sweep.addSecs(-3600)));
    EXPECT_TRUE(QFile::exists(fresh)) << "picked after the sweep began";

    // A file in another folder, a path one level too deep, a bare name without a folder and an
    // empty path.
    for (const QString& other : QStringList {
             source, folder + QStringLiteral("/nested/x.jpg"), QStringLiteral("x.jpg"), QString() }) {
        EXPECT_FALSE(images.isOwnPhoto(other)) << other.toStdString();
    }
}

TEST(PhotoFolderTest, AFileThatIsNoPictureOrAMissingFolderIsRefused)
{
    QTemporaryDir picked;
    const QString text = picked.filePath(QStringLiteral("menu.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes out the buffered bytes; before that the import could find an empty file.
    file.close();
    const PhotoFolder images(picked.filePath(QStringLiteral("items")));
    EXPECT_THROW(test::runTask(images.import(text)), PictureFileError);
    // The folder may be missing or empty after the refusal; only something left in it fails.
    EXPECT_FALSE(QDir(images.folder()).exists() && !QDir(images.folder()).isEmpty());

    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString png = picked.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(small.save(png));
    // The picture itself is good, so the error can only come from the folder that was not given.
    EXPECT_THROW(test::runTask(PhotoFolder(QString()).import(png)), PictureFileError);
}

// A picture file of each kind, written into `folder`; its path.
QString pictureFile(const QTemporaryDir& folder, const char* kind)
{
    const QString path = folder.filePath(QString::fromLatin1(kind));
    // The format is passed explicitly and not left to the file name; 90 is the encoder quality.
    const auto image = [&](int width, int height, const char* format) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 90));
        EXPECT_TRUE(picture.save(path, format, 90));
    };
    // WriteOnly truncates, so the new bytes replace whatever `image` wrote before.
    const auto rewrite = [&](const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // As a std::string the kind is compared by its text; == on the char pointers would compare
    // addresses. A kind with no branch below writes no file, so a new row in the table of cases
    // needs its branch here.
    const std::string name(kind);
    if (name == "photo.jpg") {
        image(4000, 3000, "jpg");
    } else if (name == "tall.png") {
        image(300, 6000, "png");
    } else if (name == "notes.jpg") {
        rewrite("Paneer tikka, 220; dal makhani, 180");
    } else if (name == "empty.png") {
        rewrite(QByteArray());
    } else if (name == "cut.jpg" || name == "cut.png") {
        image(1200, 900, name == "cut.jpg" ? "jpg" : "png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        // The first half keeps the header, so the file still looks like a picture until its pixel
        // data ends too early.
        rewrite(whole.left(whole.size() / 2));
    } else if (name == "wide.png") {
        // One pixel over the limit in width and only 2 high, so the side length is what gets it
        // refused and the file stays small.
        image(picture_files::maxSidePixels + 1, 2, "png");
    } else if (name == "huge.jpg") {
        image(200, 200, "jpg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        // A valid 200 x 200 picture is stretched to one byte over the limit. Its pixel size is
        // harmless, so the byte count alone must refuse it.
        EXPECT_TRUE(file.resize(picture_files::maxFileBytes + 1));
    }
    return path;
}

TEST(PictureFilesTest, EachKindOfPickedFileGivesAPictureOrSaysWhyNot)
{
    QTemporaryDir picked;
    const PhotoFolder images(picked.filePath(QStringLiteral("items")));
    // Without a `problem` the import must succeed and give a picture of size `copied`; with one,
    // `copied` is not looked at. For tall.png the height sets the scale: 300 * 1600 / 6000 = 80.
    const struct {
        const char* kind;
        std::optional<PictureProblem> problem;
        QSize copied;
    } cases[] = {
        { "photo.jpg", std::nullopt, QSize(1600, 1200) },
        { "tall.png", std::nullopt, QSize(80, 1600) },
        { "notes.jpg", PictureProblem::notAPicture, {} },
        { "empty.png", PictureProblem::notAPicture, {} },
        { "cut.jpg", PictureProblem::notAPicture, {} },
        { "cut.png", PictureProblem::notAPicture, {} },
        { "wide.png", PictureProblem::tooLarge, {} },
        { "huge.jpg", PictureProblem::tooLarge, {} },
    };
    AppTranslations english(QStringLiteral("en"));
    for (const auto& c : cases) {
        const QString source = pictureFile(picked, c.kind);
        try {
            const QString copy = test::runTask(images.import(source));
            // Reached only when nothing was thrown, so a row that names a problem fails here.
            EXPECT_FALSE(c.problem.has_value()) << c.kind;
            EXPECT_EQ(QImageReader(copy).size(), c.copied) << c.kind;
        } catch (const PictureFileError& error) {
            // Has to stop the test, because the next lines read the value of `problem`.
            ASSERT_TRUE(c.problem.has_value()) << c.kind << ": " << error.what();
            EXPECT_EQ(error.problem(), *c.problem) << c.kind << ": " << error.what();
            EXPECT_EQ(pictureProblemText(english, std::current_exception()),
                *c.problem == PictureProblem::tooLarge ? u"This picture is too large."_qs
                                                       : u"This file is not a picture."_qs)
                << c.kind;
        }
    }
}

TEST(PhotoFolderTest, ACameraPictureIsScaledAndWrittenAsJpegWhileTheUiThreadRuns)
{
    QTemporaryDir media;
    const PhotoFolder photos(media.filePath(QStringLiteral("photos")));
    QImage frame(4000, 3000, QImage::Format_ARGB32);
    frame.fill(QColor(20, 90, 200, 200));

    // The event loop turns while the picture is scaled and encoded elsewhere.
    int turns = 0;
    // A timer of 0 ms fires on each turn of the event loop, so the count shows how often the UI
    // thread was free during the store. Scaling and encoding on that thread would hold the loop up
    // and keep the count low.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);
    const QString path = test::runTask(photos.store(frame));
    ticker.stop();
    EXPECT_GE(turns, 3);

    EXPECT_TRUE(photos.isOwnPhoto(path));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 1200));
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);
    // Storing the same frame again gives a new file and does not overwrite the first.
    EXPECT_NE(test::runTask(photos.store(frame)), path);

    const PhotoFolder small(media.filePath(QStringLiteral("small")));
    // The bound of this one call: 4000 x 3000 becomes 400 x 300.
    const QString bounded = test::runTask(small.store(frame, { .maxSide = 400, .quality = 60 }));
    EXPECT_EQ(QImageReader(bounded).size(), QSize(400, 300));
    // A null image, such as a failed capture might give, is refused like an unreadable file.
    EXPECT_THROW(test::runTask(small.store(QImage())), PictureFileError);
}

TEST(PhotoFolderTest, OnlyExistingFilesDirectlyInTheFolderAreOwnPhotos)
{
    QTemporaryDir root;
    // Opening a file for writing makes no folders, so these must exist before `touch` is called.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("photos/nested")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("photos2")));
    const auto touch = [&](const QString& relative) {
        QFile file(root.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return root.filePath(relative);
    };
    const QString own = touch(QStringLiteral("photos/own.jpg"));
    const QString outside = touch(QStringLiteral("secret.jpg"));
    touch(QStringLiteral("photos/nested/deep.jpg"));
    touch(QStringLiteral("photos2/near.jpg"));
    // An entry inside the folder whose target lies outside it: it must not count as own.
    ASSERT_TRUE(QFile::link(outside, root.filePath(QStringLiteral("photos/link.jpg"))));
    // The reverse case: a link to the folder itself, through which own.jpg is still the same file.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("photos")), root.filePath(QStringLiteral("way"))));

    const PhotoFolder photos(root.filePath(QStringLiteral("photos")));
    // What counts is where a path ends up once dots and links are resolved: an existing file whose
    // direct parent is the folder. So photos/../photos/own.jpg is own, while
    // photos/nested/../../secret.jpg resolves to secret.jpg beside the folder. photos2 begins with
    // the same letters as photos, which a plain comparison of prefixes would let through. Relative
    // paths and URLs are not own, even when they name own.jpg.
    const struct {
        QString path;
        bool own;
    } cases[] {
        { own, true },
        { root.filePath(QStringLiteral("photos/../photos/own.jpg")), true },
        { root.filePath(QStringLiteral("photos/./own.jpg")), true },
        { root.filePath(QStringLiteral("way/own.jpg")), true }, // the same file by another way
        { root.filePath(QStringLiteral("photos/../secret.jpg")), false },
        { root.filePath(QStringLiteral("photos/nested/../../secret.jpg")), false },
        { root.filePath(QStringLiteral("photos/link.jpg")), false },
        { root.filePath(QStringLiteral("photos/nested/deep.jpg")), false },
        { root.filePath(QStringLiteral("photos2/near.jpg")), false },
        { root.filePath(QStringLiteral("photos/missing.jpg")), false },
        { root.filePath(QStringLiteral("photos")), false },
        { root.filePath(QStringLiteral("photos/nested")), false },
        { outside, false },
        { QStringLiteral("photos/own.jpg"), false },
        { QStringLiteral("https://cdn.example/photos/own.jpg"), false },
        { QStringLiteral("file://") + own, false },
        { QString(), false },
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(photos.isOwnPhoto(path), expected) << path.toStdString();
    }
    // With no folder set nothing is own, not even a file that exists.
    EXPECT_FALSE(PhotoFolder(QString()).isOwnPhoto(own));
}

} // namespace
} // namespace dovrenta

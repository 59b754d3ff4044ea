#include "core/localization/app_translations.h"
#include "features/catalogue/presentation/item_form_state.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "features/catalogue/presentation/picture_files.h"
#include "run_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

TEST(ItemImageFolderTest, APickedPictureBecomesAScaledJpegCopyInTheFolder)
{
    QTemporaryDir picked;
    QTemporaryDir media;
    const QString folder = media.filePath(QStringLiteral("items"));
    const QString source = picked.filePath(QStringLiteral("dish.png"));
    QImage wide(3200, 1000, QImage::Format_ARGB32);
    wide.fill(QColor(200, 40, 40, 128));
    ASSERT_TRUE(wide.save(source));

    const ItemImageFolder images(folder);
    const QString copy = test::runTask(images.import(source));
    EXPECT_TRUE(images.holds(copy));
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
    test::runTask(images.removeUnused({ copy }, sweep.addSecs(-3600)));
    EXPECT_TRUE(QFile::exists(fresh)) << "picked after the sweep began";

    for (const QString& other : QStringList {
             source, folder + QStringLiteral("/nested/x.jpg"), QStringLiteral("x.jpg"), QString() }) {
        EXPECT_FALSE(images.holds(other)) << other.toStdString();
    }
}

TEST(ItemImageFolderTest, AFileThatIsNoPictureOrAMissingFolderIsRefused)
{
    QTemporaryDir picked;
    const QString text = picked.filePath(QStringLiteral("menu.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const ItemImageFolder images(picked.filePath(QStringLiteral("items")));
    EXPECT_THROW(test::runTask(images.import(text)), PictureFileError);
    EXPECT_FALSE(QDir(images.folder()).exists() && !QDir(images.folder()).isEmpty());

    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString png = picked.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(small.save(png));
    EXPECT_THROW(test::runTask(ItemImageFolder(QString()).import(png)), PictureFileError);
}

// A picture file of each kind, written into `folder`; its path.
QString pictureFile(const QTemporaryDir& folder, const char* kind)
{
    const QString path = folder.filePath(QString::fromLatin1(kind));
    const auto image = [&](int width, int height, const char* format) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 90));
        EXPECT_TRUE(picture.save(path, format, 90));
    };
    const auto rewrite = [&](const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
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
        rewrite(whole.left(whole.size() / 2));
    } else if (name == "wide.png") {
        image(picture_files::maxSidePixels + 1, 2, "png");
    } else if (name == "huge.jpg") {
        image(200, 200, "jpg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::Append));
        EXPECT_TRUE(file.resize(picture_files::maxFileBytes + 1));
    }
    return path;
}

TEST(PictureFilesTest, EachKindOfPickedFileGivesAPictureOrSaysWhyNot)
{
    QTemporaryDir picked;
    const ItemImageFolder images(picked.filePath(QStringLiteral("items")));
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
            EXPECT_FALSE(c.problem.has_value()) << c.kind;
            EXPECT_EQ(QImageReader(copy).size(), c.copied) << c.kind;
        } catch (const PictureFileError& error) {
            ASSERT_TRUE(c.problem.has_value()) << c.kind << ": " << error.what();
            EXPECT_EQ(error.problem(), *c.problem) << c.kind << ": " << error.what();
            EXPECT_EQ(pictureProblemText(english, std::current_exception()),
                *c.problem == PictureProblem::tooLarge ? u"This picture is too large."_qs
                                                       : u"This file is not a picture."_qs)
                << c.kind;
        }
    }
}

TEST(ItemImageFolderTest, OnlyARestaurantUuidNamesAFolder)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(itemImageFolderPath(id).endsWith(QStringLiteral("/tenants/%1/media/items").arg(id)));
    for (const QString& bad :
        QStringList { QString(), QStringLiteral("../x"), QStringLiteral("{%1}").arg(id), id + u"/.." }) {
        EXPECT_EQ(itemImageFolderPath(bad), QString()) << bad.toStdString();
    }
}

TEST(ItemImageFolderTest, APickedPictureIsNeverSavedAsTheItemsAddress)
{
    ItemFormState form(std::nullopt, std::nullopt);
    form.prepare({ QStringLiteral("cat-1") });
    form.setPickedImage(QStringLiteral("/media/items/a.jpg"));
    EXPECT_TRUE(form.hasImage());
    EXPECT_EQ(form.draft().imageUrl, std::nullopt);

    CatalogItem item;
    item.id = QStringLiteral("item-1");
    item.imageUrl = QStringLiteral("https://cdn.example/dosa.jpg");
    ItemFormState editing(item.id, std::nullopt);
    editing.fill(item);
    editing.setPickedImage(QStringLiteral("/media/items/b.jpg"));
    EXPECT_EQ(editing.draft().imageUrl, QStringLiteral("https://cdn.example/dosa.jpg"));

    editing.setImageAddress(QStringLiteral("  https://cdn.example/idli.jpg "));
    EXPECT_EQ(editing.pickedImage(), QString());
    EXPECT_EQ(editing.draft().imageUrl, QStringLiteral("https://cdn.example/idli.jpg"));
    editing.setPickedImage(QStringLiteral("/media/items/c.jpg"));
    editing.removeImage();
    EXPECT_FALSE(editing.hasImage());
    EXPECT_EQ(editing.draft().imageUrl, std::nullopt);
}

} // namespace
} // namespace dovrenta

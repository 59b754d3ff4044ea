#include "features/catalogue/presentation/item_form_state.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "run_task.h"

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
    EXPECT_TRUE(QFile::exists(source)); // the picked file stays where it was
    EXPECT_NE(test::runTask(images.import(source)), copy); // each pick its own copy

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
    EXPECT_THROW(test::runTask(images.import(text)), ItemImageError);
    EXPECT_FALSE(QDir(images.folder()).exists() && !QDir(images.folder()).isEmpty());

    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString png = picked.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(small.save(png));
    EXPECT_THROW(test::runTask(ItemImageFolder(QString()).import(png)), ItemImageError);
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

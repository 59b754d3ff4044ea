#include "features/catalogue/presentation/item_form_state.h"
#include "features/catalogue/presentation/item_image_folder.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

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

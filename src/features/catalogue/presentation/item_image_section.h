#pragma once

#include "shared/widgets/dialogs.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class AppTranslations;
class CatalogImageCache;

// The item's picture in a 16:9 frame, cropped to fill it: a copy picked on
// this device, else a web address, both through the picture cache at the
// frame's size, else a placeholder icon.
class ItemImagePreview : public QWidget {
    Q_OBJECT

public:
    explicit ItemImagePreview(std::shared_ptr<CatalogImageCache> cache, QWidget* parent = nullptr);

    void showImage(const QString& address, const QString& pickedImage);
    // Whether a picture (not the placeholder) is shown.
    bool showsPicture() const { return !picture_.isNull(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return { 320, 180 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString shownReference() const;
    void load();

    std::shared_ptr<CatalogImageCache> cache_;
    QString address_;
    QString picked_;
    QPixmap picture_;
};

// The image field of the item form: with a picture its preview over Edit and
// Remove, without one the Add image button. It only shows; the form acts on
// its signals.
class ItemImageSection : public QWidget {
    Q_OBJECT

public:
    explicit ItemImageSection(std::shared_ptr<CatalogImageCache> cache, QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);
    void showImage(const QString& address, const QString& pickedImage);

    ItemImagePreview* preview() const { return preview_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* removeButton() const { return remove_; }

Q_SIGNALS:
    // Add image or Edit: the action sheet.
    void actionsRequested();
    void removeRequested();

private:
    ItemImagePreview* preview_;
    QWidget* withPicture_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* remove_;
};

// The answers of the image action sheet.
enum class ItemImageAction { gallery, address, remove };

// The image action sheet: Upload from gallery, Add image URL and, while the
// item has a picture, Remove image.
class ItemImageActionSheet : public QWidget {
    Q_OBJECT

public:
    ItemImageActionSheet(const AppTranslations& texts, bool hasImage, SheetAnswer<ItemImageAction> answer,
        QWidget* parent = nullptr);

    QPushButton* button(ItemImageAction action) const;

private:
    QList<std::pair<ItemImageAction, QPushButton*>> buttons_;
};

// The sheet in which a picture's web address is typed: Save answers with the
// trimmed text (any text, an empty one removing the picture); Cancel and
// Close answer none, as Escape does.
class ItemImageAddressSheet : public QWidget {
    Q_OBJECT

public:
    ItemImageAddressSheet(const AppTranslations& texts, const QString& address,
        SheetAnswer<std::optional<QString>> answer, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* field_;
    QPushButton* save_;
    QPushButton* cancel_;
};

} // namespace dovrenta

/*
 * Shows an item's picture with its buttons and provides two sheets for changing it.
 * ItemImageSection passes the address and the picked path to ItemImagePreview, which asks the
 * shared cache for a pixmap in its own size and asks again when the cache reports that picture
 * loaded. The section changes no data itself: its buttons emit signals, and the owner calls
 * showImage() with the new values. The sheets report the user's choice through the answer callback
 * they were given.
 */
#include "features/catalogue/presentation/item_image_section.h"

#include "core/localization/app_translations.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

ItemImagePreview::ItemImagePreview(std::shared_ptr<CatalogImageCache> cache, QWidget* parent)
    : QWidget(parent)
    , cache_(std::move(cache))
{
    setObjectName(QStringLiteral("itemImagePreview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask a widget for a height that depends on its width only if its size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(120);
    // Without a cache the preview still works and keeps showing the placeholder.
    if (cache_) {
        connect(cache_.get(), &CatalogImageCache::loaded, this, [this](const QString& reference) {
            // The cache reports every picture it loads, including those other widgets asked for;
            // only the shown one needs a new request.
            if (reference == shownReference()) {
                load();
            }
        });
    }
}

void ItemImagePreview::showImage(const QString& address, const QString& pickedImage)
{
    const QString trimmed = address.trimmed();
    // Spaces around a typed address make no difference, so they cause no new request.
    if (trimmed == address_ && pickedImage == picked_) {
        return;
    }
    address_ = trimmed;
    picked_ = pickedImage;
    load();
}

QString ItemImagePreview::shownReference() const
{
    // A picked picture wins over the address, which may still be set beside it.
    return picked_.isEmpty() ? address_ : picked_;
}

void ItemImagePreview::load()
{
    // The cache is asked for device pixels, so that the picture is sharp on dense screens: a 300
    // by 200 widget at ratio 2 asks for 600 by 400.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // A hidden preview requests nothing and drops its pixmap; showEvent() loads it once the widget
    // appears.
    picture_ = cache_ && isVisible() ? cache_->image(shownReference(), pixels) : QPixmap();
    update();
}

void ItemImagePreview::resizeEvent(QResizeEvent*)
{
    // The held pixmap was cut for the old size.
    load();
}

void ItemImagePreview::showEvent(QShowEvent*)
{
    load();
}

void ItemImagePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 14, 14);
    painter.setClipPath(rounded);
    const ThemeColors& colors = ThemeColors::of(this);
    if (picture_.isNull()) {
        painter.fillRect(frame, colors.surfaceContainerHighest);
        const int side = 40;
        // Centres the icon: in a frame 320 wide its left edge is at 160 - 20 = 140.
        painter.drawPixmap(QRect(width() / 2 - side / 2, height() / 2 - side / 2, side, side),
            AppIcons::pixmap(AppIcon::image, colors.onSurfaceVariant, side, devicePixelRatioF()));
        return;
    }
    // The cache cut the picture to the frame: a smaller one is centred in it.
    const QSizeF shown = QSizeF(picture_.size()) / devicePixelRatioF();
    // The size is back in logical units here: 600 by 400 pixels at ratio 2 are 300 by 200, which
    // in a frame 340 wide start at 170 - 150 = 20.
    const QRectF target(
        QPointF(frame.center().x() - shown.width() / 2, frame.center().y() - shown.height() / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is in widget coordinates and the source in the pixmap's own pixels, so the whole
    // pixmap is drawn at the size worked out above.
    painter.drawPixmap(target, picture_, QRectF(picture_.rect()));
}

ItemImageSection::ItemImageSection(std::shared_ptr<CatalogImageCache> cache, QWidget* parent)
    : QWidget(parent)
    , preview_(new ItemImagePreview(std::move(cache)))
    , withPicture_(new QWidget)
    , add_(new QPushButton)
    , edit_(new QPushButton)
    , remove_(new QPushButton)
{
    add_->setObjectName(QStringLiteral("itemImageAdd"));
    edit_->setObjectName(QStringLiteral("itemImageEdit"));
    remove_->setObjectName(QStringLiteral("itemImageRemove"));
    for (QPushButton* button : { add_, edit_, remove_ }) {
        setButtonStyle(button, ButtonStyle::outlined);
    }
    add_->setIcon(AppIcons::icon(AppIcon::image, &ThemeColors::primary));
    edit_->setIcon(AppIcons::icon(AppIcon::edit, &ThemeColors::primary));
    remove_->setIcon(AppIcons::icon(AppIcon::trash, &ThemeColors::error));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(edit_, 1);
    buttons->addWidget(remove_, 1);
    // The preview and its two buttons share one container, so that a single visibility switch
    // swaps them with the add button. The layouts also give the widgets their parents, which then
    // own them.
    auto* pictureColumn = new QVBoxLayout(withPicture_);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    pictureColumn->setSpacing(10);
    pictureColumn->addWidget(preview_);
    pictureColumn->addLayout(buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(withPicture_);
    column->addWidget(add_);
    // Adding and editing both ask for the same choice of actions; only removal has a signal of its
    // own.
    connect(add_, &QPushButton::clicked, this, &ItemImageSection::actionsRequested);
    connect(edit_, &QPushButton::clicked, this, &ItemImageSection::actionsRequested);
    connect(remove_, &QPushButton::clicked, this, &ItemImageSection::removeRequested);
    // Starts in the state without a picture, so that the container and the add button are not both
    // visible before the first call from outside.
    showImage(QString(), QString());
}

void ItemImageSection::retranslate(const AppTranslations& texts)
{
    // The constructor sets no texts, so this must run once before the section is shown and again
    // after a change of language.
    add_->setText(texts.t("media.add_image", "Add image"));
    edit_->setText(texts.t("common.edit", "Edit"));
    remove_->setText(texts.t("common.remove", "Remove"));
}

void ItemImageSection::showImage(const QString& address, const QString& pickedImage)
{
    // The same test as ItemFormState::hasImage(); the two must agree, or the buttons would not fit
    // the form's state.
    const bool hasImage = !address.trimmed().isEmpty() || !pickedImage.isEmpty();
    // Keep the keyboard on the section when its buttons swap.
    const bool hadFocus = isAncestorOf(focusWidget());
    withPicture_->setVisible(hasImage);
    add_->setVisible(!hasImage);
    preview_->showImage(address, pickedImage);
    if (hadFocus && !focusWidget()->isVisible()) {
        (hasImage ? edit_ : add_)->setFocus();
    }
}

ItemImageActionSheet::ItemImageActionSheet(
    const AppTranslations& texts, bool hasImage, SheetAnswer<ItemImageAction> answer, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("itemImageActionSheet"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    const struct {
        ItemImageAction action;
        AppIcon icon;
        QString text;
    } entries[] = {
        { ItemImageAction::gallery, AppIcon::image, texts.t("media.upload_gallery", "Upload from gallery") },
        { ItemImageAction::address, AppIcon::openInNew, texts.t("media.add_image_url", "Add image URL") },
        { ItemImageAction::remove, AppIcon::trash, texts.t("media.remove_image", "Remove image") },
    };
    for (const auto& entry : entries) {
        // With nothing to remove the entry is not built at all, so button() returns null for it.
        if (entry.action == ItemImageAction::remove && !hasImage) {
            continue;
        }
        auto* button = new QPushButton(entry.text);
        setButtonStyle(button, ButtonStyle::text);
        const bool danger = entry.action == ItemImageAction::remove;
        button->setIcon(
            AppIcons::icon(entry.icon, danger ? &ThemeColors::error : &ThemeColors::onSurfaceVariant));
        button->setMinimumHeight(48);
        // The answer and the action are captured by value, because the entries array and the
        // parameters are gone when a click arrives.
        connect(button, &QPushButton::clicked, this, [answer, action = entry.action] { answer(action); });
        column->addWidget(button);
        // Kept so that button() can find an entry by its action.
        buttons_.append({ entry.action, button });
    }
}

QPushButton* ItemImageActionSheet::button(ItemImageAction action) const
{
    for (const auto& [shown, button] : buttons_) {
        if (shown == action) {
            return button;
        }
    }
    return nullptr;
}

// Lets the user type or change the picture's address. The answer tells two outcomes apart: none
// means cancelled, while an empty text means that an empty field was saved.
ItemImageAddressSheet::ItemImageAddressSheet(const AppTranslations& texts, const QString& address,
    SheetAnswer<std::optional<QString>> answer, QWidget* parent)
    : QWidget(parent)
    , field_(new QLineEdit(address))
    , save_(new QPushButton(texts.t("common.save", "Save")))
    , cancel_(new QPushButton(texts.t("common.cancel", "Cancel")))
{
    setObjectName(QStringLiteral("itemImageAddressSheet"));
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* header = catalogue_widgets::sheetHeader(title, close, texts.t("common.close", "Close"));
    title->setText(texts.t("media.add_image_url", "Add image URL"));
    QLabel* caption = catalogue_widgets::fieldCaption(field_);
    caption->setText(texts.t("media.image_url", "Image URL"));
    field_->setObjectName(QStringLiteral("itemImageAddress"));
    field_->setPlaceholderText(QStringLiteral("https://images.example.com/paneer-tikka.jpg"));
    field_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    setButtonStyle(save_, ButtonStyle::filled);
    setButtonStyle(cancel_, ButtonStyle::text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(caption);
    column->addWidget(field_);
    column->addLayout(buttons);
    // Follows the order on screen, Cancel before Save, although Save is created first; the
    // header's close button comes last, so that the field leads. This must come after the layouts
    // are filled, because Qt links only widgets of the same window.
    setTabOrder(field_, cancel_);
    setTabOrder(cancel_, save_);
    setTabOrder(save_, close);

    connect(save_, &QPushButton::clicked, this, [this, answer] { answer(field_->text().trimmed()); });
    // Return goes through the button, so there is one place that reads and trims the field.
    connect(field_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(cancel_, &QPushButton::clicked, this, [answer] { answer(std::nullopt); });
    // Closing counts as cancelling and takes the same path.
    connect(close, &QPushButton::clicked, cancel_, &QPushButton::click);
}

} // namespace dovrenta

#include "moc_item_image_section.cpp"

/*
 * Draws a photo card whose data belongs to its owner: the buttons only emit a request, and the
 * owner answers by calling setPhotoPath(). Both setters store their values and then call
 * rebuild(), which replaces the whole content widget instead of patching it. Nothing is drawn
 * before the first setter call, so setTexts() belongs before the card is shown.
 */
#include "features/orders/presentation/required_photo_card.h"

#include "app/theme/app_icons.h"
#include "app/theme/theme_colors.h"
#include "app/theme/theme_style.h"
#include "features/orders/presentation/parcel_photo_view.h"
#include "shared/widgets/widget_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

RequiredPhotoCard::RequiredPhotoCard(ProviderContainer& container, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , texts_(QStringLiteral("en"))
{
    setObjectName(QStringLiteral("requiredPhotoCard"));
    setCardStyle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
}

void RequiredPhotoCard::setTexts(
    const AppTranslations& texts, const QString& title, const QString& captureLabel)
{
    texts_ = texts;
    title_ = title;
    captureLabel_ = captureLabel;
    rebuild();
}

void RequiredPhotoCard::setPhotoPath(const std::optional<QString>& path)
{
    // A click on Retake or the trash button leaves this value alone; the card changes only once
    // the owner passes a new path or nullopt.
    photoPath_ = path;
    rebuild();
}

QPushButton* RequiredPhotoCard::captureButton() const
{
    // Null until the first rebuild, and replaced by each later one, so fetch it again after a
    // setter instead of keeping the pointer.
    return capture_;
}

void RequiredPhotoCard::rebuild()
{
    // The keyboard stays on the card's button when its content is drawn anew.
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    // The content may be running the click that changed the photo.
    retireLater(content_);
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcon::image, &ThemeColors::primary).pixmap(22, 22));
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    titleRow->addWidget(wrappedLabel(title_, TextStyle::titleMedium), 1);
    QLabel* required
        = wrappedLabel(texts_.t("common.required", "Required"), TextStyle::labelLarge, TextTone::error);
    // Undoes the label's wrapping so the mark stays on one line while the title, with stretch 1,
    // takes the remaining width and wraps.
    required->setWordWrap(false);
    titleRow->addWidget(required, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // A path of only spaces counts as no photo here, although photoPath() still returns it as it
    // was set.
    const bool hasPhoto = photoPath_ && !photoPath_->trimmed().isEmpty();
    if (hasPhoto) {
        column->addWidget(new ParcelPhotoView(container_, *photoPath_));
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        capture_ = styledButton(texts_.t("common.retake", "Retake"), AppIcon::refresh, ButtonStyle::tonal,
            "retakePhoto", [this] { Q_EMIT captureRequested(); });
        actions->addWidget(capture_, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removePhoto"));
        remove->setIcon(AppIcons::icon(AppIcon::trash, &ThemeColors::error));
        remove->setToolTip(texts_.t("common.remove_photo", "Remove photo"));
        // The button has only an icon, so a screen reader needs this name.
        remove->setAccessibleName(remove->toolTip());
        setButtonStyle(remove, ButtonStyle::outlined);
        connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(); });
        actions->addWidget(remove);
        column->addLayout(actions);
    } else {
        capture_ = styledButton(captureLabel_, AppIcon::image, ButtonStyle::outlined, "capturePhoto",
            [this] { Q_EMIT captureRequested(); });
        column->addWidget(capture_);
    }
    layout()->addWidget(content_);
    if (hadFocus && isVisible()) {
        // A widget added to a visible parent's layout is otherwise shown only once events are
        // processed, too late for the focus set next.
        content_->show();
        capture_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace dovrenta

/*
 * Lets the user take, retake or remove one photo and tells its owner when that changes. The card
 * keeps only the path and the texts as state; rebuild() throws the content away and draws it from
 * them. Capture and removal both end in setPhotoPath(), which redraws and then emits
 * photoChanged().
 */
#include "features/orders/presentation/photo_capture_card.h"

#include "core/feedback/app_feedback.h"
#include "core/state/run_action.h"
#include "features/orders/presentation/parcel_photo_view.h"
#include "shared/media/image_picker.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/widget_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

// Only the frame and its margins are made here. The content comes with the first setTexts() or
// setPhotoPath(), so an owner sets the texts before it relies on captureButton().
PhotoCaptureCard::PhotoCaptureCard(ProviderContainer& container, Need need, QWidget* parent)
    : QFrame(parent)
    , container_(container)
    , need_(need)
    , texts_(QStringLiteral("en"))
{
    setObjectName(QStringLiteral("photoCaptureCard"));
    setCardStyle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
}

// The test for content_ makes the first call draw even if the texts equal the initial ones.
void PhotoCaptureCard::setTexts(const AppTranslations& texts, const Texts& cardTexts)
{
    // Screens hand the texts on every redraw: the card is drawn anew only when they change, so
    // the keyboard stays where it is.
    if (content_ && texts == texts_ && cardTexts == cardTexts_) {
        return;
    }
    texts_ = texts;
    cardTexts_ = cardTexts;
    rebuild();
}

// The order matters: listeners of photoChanged() read the new path and find the new button already
// in place. No value means no photo, and the signal is sent even when the path is the same as
// before.
void PhotoCaptureCard::setPhotoPath(const std::optional<QString>& path)
{
    photoPath_ = path;
    rebuild();
    Q_EMIT photoChanged();
}

// Serves both the first capture and a retake. The picker answers later, so the present photo stays
// on the card until a new path arrives, and also after a failure, which only shows a message.
void PhotoCaptureCard::capture()
{
    const std::shared_ptr<ImagePicker> picker = container_.read(imagePickerProvider);
    runAction(
        this, picker->capture(this, PictureRequest {}),
        [this](const std::optional<QString>& path) {
            // A cancel keeps the photo there is.
            if (path) {
                setPhotoPath(path);
            }
        },
        [this](std::exception_ptr error) {
            AppFeedback().showSnackBar(FeedbackKind::error, pictureProblemText(texts_, error));
        });
}

QPushButton* PhotoCaptureCard::captureButton() const
{
    return capture_;
}

// Runs in a fixed order: note the focus, retire the old content, build the new, then give the
// focus back. The focus has to be read first, because it is lost with the old content.
void PhotoCaptureCard::rebuild()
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
    titleRow->addWidget(wrappedLabel(cardTexts_.title, TextStyle::titleMedium), 1);
    QLabel* mark = need_ == Need::required
        ? wrappedLabel(texts_.t("common.required", "Required"), TextStyle::labelLarge, TextTone::error)
        : wrappedLabel(texts_.t("common.optional", "Optional"), TextStyle::labelLarge, TextTone::variant);
    mark->setObjectName(QStringLiteral("photoNeed"));
    // The mark keeps to one line, and the title, which has the row's stretch, wraps instead.
    mark->setWordWrap(false);
    titleRow->addWidget(mark, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    // A path of nothing but spaces counts as no photo here and shows the capture button.
    const bool hasPhoto = photoPath_ && !photoPath_->trimmed().isEmpty();
    if (hasPhoto) {
        column->addWidget(new ParcelPhotoView(container_, *photoPath_));
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        // Either branch sets capture_, so it never points into the retired content.
        capture_ = styledButton(texts_.t("common.retake", "Retake"), AppIcon::refresh, ButtonStyle::tonal,
            "retakePhoto", [this] { capture(); });
        actions->addWidget(capture_, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removePhoto"));
        remove->setIcon(AppIcons::icon(AppIcon::trash, &ThemeColors::error));
        remove->setToolTip(plainToolTip(cardTexts_.removeTooltip));
        // The button has only an icon, so a screen reader needs the tooltip's text as its name.
        remove->setAccessibleName(remove->toolTip());
        setButtonStyle(remove, ButtonStyle::outlined);
        connect(remove, &QToolButton::clicked, this, [this] { setPhotoPath(std::nullopt); });
        actions->addWidget(remove);
        column->addLayout(actions);
    } else {
        capture_ = styledButton(cardTexts_.captureLabel, AppIcon::image, ButtonStyle::outlined,
            "capturePhoto", [this] { capture(); });
        column->addWidget(capture_);
    }
    layout()->addWidget(content_);
    if (hadFocus && isVisible()) {
        // A child added to a visible parent is not shown at once, and a hidden button cannot take
        // the focus yet. The focus goes to the capture button even when the remove button had it,
        // since that one may be gone.
        content_->show();
        capture_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace dovrenta

#include "moc_photo_capture_card.cpp"

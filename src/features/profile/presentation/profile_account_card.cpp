/*
 * Builds a card that shows one user, or a guest when there is none, and offers a button to edit
 * the profile. The constructor does all the filling, so a changed user needs a new card. The
 * shown... getters read the texts back from the labels, apart from the avatar's letter, which is
 * kept as a string.
 */
#include "features/profile/presentation/profile_account_card.h"

#include "core/localization/app_translations.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/role_destinations.h"
#include "shared/widgets/role_navigation_rail.h"
#include "shared/widgets/themed_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int avatarRadius = 30;

// Plain text keeps a value such as "<b>Asha</b>" literal, where a QLabel would otherwise detect it
// as rich text. The label has no parent until a layout installed on a widget takes it in.
QLabel* plainLabel(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A row of the card: an icon, the row's title and its value under it.
QWidget* detailRow(AppIcon icon, const QString& title, QLabel* value)
{
    // The row becomes the parent of `value` through its layout, so the label is destroyed with the
    // row. The text column has stretch 1 and takes the width left by the icon.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(ThemeMetrics::spacing * 2);
    layout->addWidget(new ThemedIcon(icon, 22, &ThemeColors::primary), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* titleLabel = plainLabel(TextStyle::bodySmall, TextTone::variant);
    titleLabel->setText(title);
    column->addWidget(titleLabel);
    column->addWidget(value);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

ProfileAccountCard::ProfileAccountCard(const AppTranslations& texts, const std::optional<AppUser>& user,
    std::function<void()> onEdit, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , avatarLetter_(avatarLetter(user))
    , name_(plainLabel(TextStyle::headlineSmall))
    , role_(plainLabel(TextStyle::bodyMedium, TextTone::variant))
    , mobileNumber_(plainLabel(TextStyle::titleSmall))
    , status_(plainLabel(TextStyle::titleSmall))
    , editButton_(new QPushButton)
{
    // Without a user the same word stands for both the name and the role, the number is "-", and
    // the status below falls to "Inactive".
    const QString guest = texts.t("profile.guest", "Guest");
    showRecordText(name_, user ? user->name : guest);
    role_->setText(user ? RoleNavigation::roleLabel(texts, user->role) : guest);
    mobileNumber_->setText(user ? user->mobileNumber : QStringLiteral("-"));
    status_->setText(
        user && user->isActive ? texts.t("status.active", "Active") : texts.t("status.inactive", "Inactive"));

    auto* identity = new QVBoxLayout;
    identity->setSpacing(2);
    identity->addWidget(name_);
    identity->addWidget(role_);
    auto* header = new QHBoxLayout;
    header->setSpacing(ThemeMetrics::spacing * 2);
    // The circle takes a diameter, so the radius of 30 becomes 60.
    header->addWidget(new CircleLabel(avatarLetter_, avatarRadius * 2, 24, QFont::ExtraBold));
    header->addLayout(identity, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);

    setButtonStyle(editButton_, ButtonStyle::outlined);
    editButton_->setText(texts.t("profile.edit", "Edit Profile"));
    editButton_->setIcon(AppIcons::icon(AppIcon::edit, &ThemeColors::primary));
    // Calling an empty std::function throws, so without a handler the button is shown but a click
    // does nothing.
    if (onEdit) {
        connect(editButton_, &QPushButton::clicked, this, [onEdit = std::move(onEdit)] { onEdit(); });
    }

    QVBoxLayout* content = contentLayout();
    content->setSpacing(ThemeMetrics::spacing * 1.5);
    content->addLayout(header);
    content->addWidget(divider);
    content->addWidget(
        detailRow(AppIcon::phone, texts.t("profile.mobile_number", "Mobile Number"), mobileNumber_));
    content->addWidget(
        detailRow(AppIcon::verifiedUser, texts.t("profile.account_status", "Account Status"), status_));
    content->addSpacing(ThemeMetrics::spacing / 2);
    content->addWidget(editButton_);
}

QString ProfileAccountCard::avatarLetter(const std::optional<AppUser>& user)
{
    // No user and a name without an initial both lead to an empty string here, so one fallback
    // covers the two cases.
    const QString letter = user ? AccountMenuButton::initialOf(user->name) : QString();
    return letter.isEmpty() ? QStringLiteral("M") : letter;
}

QString ProfileAccountCard::shownName() const
{
    return name_->text();
}

QString ProfileAccountCard::shownRole() const
{
    return role_->text();
}

QString ProfileAccountCard::shownMobileNumber() const
{
    return mobileNumber_->text();
}

QString ProfileAccountCard::shownStatus() const
{
    return status_->text();
}

} // namespace dovrenta

#include "moc_profile_account_card.cpp"

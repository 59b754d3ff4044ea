#pragma once

#include "features/auth/data/app_user.h"
#include "shared/widgets/surface_card.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace dovrenta {

class AppTranslations;

// The account card of the profile page: the avatar with the user's initial,
// the name and the role, the mobile number, the account status and the
// "Edit Profile" button.
class ProfileAccountCard : public SurfaceCard {
    Q_OBJECT

public:
    ProfileAccountCard(const AppTranslations& texts, const std::optional<AppUser>& user,
        std::function<void()> onEdit, QWidget* parent = nullptr);

    // The avatar's letter: the name's first character, "M" without one.
    static QString avatarLetter(const std::optional<AppUser>& user);

    QString shownAvatarLetter() const { return avatarLetter_; }
    QString shownName() const;
    QString shownRole() const;
    QString shownMobileNumber() const;
    QString shownStatus() const;
    QPushButton* editButton() const { return editButton_; }

private:
    QString avatarLetter_;
    QLabel* name_;
    QLabel* role_;
    QLabel* mobileNumber_;
    QLabel* status_;
    QPushButton* editButton_;
};

} // namespace dovrenta

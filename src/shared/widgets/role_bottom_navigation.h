#pragma once

#include "core/localization/app_translations.h"
#include "shared/widgets/destination_button.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/role_destinations.h"

#include <QWidget>

#include <memory>

namespace dovrenta {

// One entry of the bottom bar: the icon over its label. The selected entry
// sits on the primary-container indicator; an emphasized entry that is not
// selected shows its icon on a filled 46 x 32 px pill.
class BottomNavigationEntry : public DestinationButton {
    Q_OBJECT

public:
    BottomNavigationEntry(
        NavDestination destination, QString label, bool selected, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bottom bar of the narrow page layout: the user's destinations packed
// into four and More (or all of them when there are fewer than six), the
// page's destination selected. Choosing an entry asks to go to its route;
// More opens a sheet with the rest.
class RoleBottomNavigation : public QWidget {
    Q_OBJECT

public:
    RoleBottomNavigation(const AppUser& user, const QString& currentRouteName, const AppTranslations& texts,
        std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr);

    const PackedMobileDestinations& packed() const { return packed_; }
    QList<BottomNavigationEntry*> entries() const { return entries_; }

    static constexpr int barHeight = 80;

Q_SIGNALS:
    void destinationChosen(const QString& routeName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(const NavDestination& destination);
    void showMoreDestinations();

    PackedMobileDestinations packed_;
    QList<BottomNavigationEntry*> entries_;
    AppTranslations texts_;
    std::shared_ptr<Dialogs> dialogs_;
};

} // namespace dovrenta

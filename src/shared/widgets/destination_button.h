#pragma once

#include "shared/widgets/painted_font.h"
#include "shared/widgets/role_destinations.h"

#include <QAbstractButton>

namespace dovrenta {

// A painted button that stands for a navigation destination: its translated
// label is the button's text, and it is drawn selected or not.
class DestinationButton : public QAbstractButton {
    Q_OBJECT

public:
    DestinationButton(NavDestination destination, QString label, bool selected,
        const QString& objectNamePrefix, QWidget* parent = nullptr);

    const NavDestination& destination() const { return destination_; }
    bool isSelectedDestination() const { return selected_; }

private:
    NavDestination destination_;
    bool selected_;
};

} // namespace dovrenta

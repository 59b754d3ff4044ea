#pragma once

#include "core/localization/app_translations.h"
#include "shared/widgets/destination_button.h"
#include "shared/widgets/role_destinations.h"

#include <QAbstractButton>
#include <QMenu>
#include <QWidget>

namespace dovrenta {

// A destination of the sidebar: the icon and, unless collapsed, the label on
// one line. The highlighted one is filled with the primary-container colour.
class SidebarDestinationButton : public DestinationButton {
    Q_OBJECT

public:
    SidebarDestinationButton(
        NavDestination destination, QString label, bool selected, bool collapsed, QWidget* parent = nullptr);

    bool isHighlighted() const { return isSelectedDestination(); }
    // Whether the label shows whole (always, collapsed: it is the tooltip).
    bool showsWholeLabel() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the label goes, unless collapsed.
    QRect labelRect() const;
    // The label's font: a long label steps down to 12 px before it is cut.
    QFont labelFont() const;
    // Whether the label fits its place in `font`.
    bool fitsLabelRect(const QFont& font) const;

    bool collapsed_;
};

// The account menu's trigger: the avatar with the user's initial and, unless
// collapsed, the name (on two lines at most, cut with an ellipsis after them),
// the whole role in the selected language below it (on a second line when it
// needs one: the button grows) and an expand icon.
class AccountMenuButton : public QAbstractButton {
    Q_OBJECT

public:
    AccountMenuButton(
        const AppUser& user, const AppTranslations& texts, bool collapsed, QWidget* parent = nullptr);

    // The first user-perceived character of the name in upper case; empty for no name.
    static QString initialOf(const QString& name);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !collapsed_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    bool collapsed_;
};

// The sidebar of the wide page layout: the brand and workspace line, every
// destination the user may open with the page's one highlighted, and the
// account menu (Language, Profile, Edit profile, Logout). 220 px wide, or
// 72 px collapsed with icons only.
class RoleNavigationRail : public QWidget {
    Q_OBJECT

public:
    static constexpr int expandedWidth = 220;
    static constexpr int collapsedWidth = 72;

    RoleNavigationRail(const AppUser& user, const QString& currentRouteName, bool collapsed,
        const AppTranslations& texts, QWidget* parent = nullptr);

    QList<SidebarDestinationButton*> destinationButtons() const { return buttons_; }
    AccountMenuButton* accountButton() const { return accountButton_; }
    // Builds the account menu (shown by the account button).
    QMenu* accountMenu();

    // The sidebar's workspace line.
    static QString workspaceLine(AppRole role, const AppTranslations& texts);

Q_SIGNALS:
    void destinationChosen(const QString& routeName);
    void languageRequested();
    void logoutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppUser user_;
    AppTranslations texts_;
    QList<SidebarDestinationButton*> buttons_;
    AccountMenuButton* accountButton_;
};

} // namespace dovrenta

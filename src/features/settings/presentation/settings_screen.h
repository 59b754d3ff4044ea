#pragma once

#include "shared/widgets/app_screen.h"

class QBoxLayout;
class QPushButton;
class QScrollArea;

namespace dovrenta {

class ChoiceTile;
class SectionHeader;
struct SettingsTabRow;

// The settings: the navigation of the tabs beside the shown tab (from 760 px
// wide) or above it as a strip of chips, in an area whose height follows the
// window. The tab is the route's; choosing another tab goes to its route.
class SettingsScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int sideNavigationMinWidth = 760;

    SettingsScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // The area's height for a window height: 150 px less, kept between 520 and 980.
    static int areaHeight(int windowHeight);

    const SettingsTabRow& tab() const { return tab_; }
    bool showsSideNavigation() const;
    QWidget* tabView() const { return view_; }
    // The navigation's entries (wide) and chips (narrow), in tab order.
    const QList<ChoiceTile*>& entries() const { return entries_; }
    const QList<QPushButton*>& chips() const { return chips_; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSideNavigation();
    QWidget* buildChipStrip();
    QWidget* buildContent();
    void open(const SettingsTabRow& row);
    void followWindowHeight();
    void applyWidth(int width);

    const SettingsTabRow& tab_;
    // Filled while the navigation is built, below.
    QList<ChoiceTile*> entries_;
    QList<QPushButton*> chips_;
    QWidget* area_;
    QBoxLayout* areaLayout_;
    QWidget* sideNavigation_;
    QScrollArea* chipStrip_;
    SectionHeader* header_ = nullptr;
    QWidget* view_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};

} // namespace dovrenta

/*
 * Builds and paints the sidebar: a header, a scrolling list of destinations and an account button
 * that opens a menu. The constructor asks RoleNavigation for the user's destinations and the index
 * of the current one, then makes one button for each; selection and collapsed state are handed
 * over at that point. Nothing here navigates by itself: clicks on destinations and menu rows leave
 * the rail as signals that carry a route name or a request. Buttons and menu rows paint their own
 * content, reading the theme colours at each paint and measuring text with the font they draw it
 * in.
 */
#include "shared/widgets/role_navigation_rail.h"

#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/elided_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtMath>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int railGlyphSize = 21;
// Where a destination's icon starts, unless collapsed.
constexpr int expandedIconLeft = 12;
// Also the preferred width of a collapsed button, which makes it square.
constexpr int buttonHeight = 42;
constexpr int avatarRadius = 18;
// The account button: its least height, where its texts start, and its expand icon.
constexpr int accountHeight = 56;
// Left gap of 8, avatar of 36 and a gap of 10 put the text at 54. The 8 is repeated in the paint
// code for the avatar's centre, so the two have to change together.
constexpr int accountTextLeft = 8 + avatarRadius * 2 + 10;
constexpr int accountIconSize = 20;
constexpr int accountIconRight = 8;
constexpr int menuRowHeight = 42;
constexpr int menuMinWidth = 224;

// A row of the account menu: icon, bold label and an optional trailing icon,
// all in `color` (the on-surface colour when none).
class AccountMenuRow : public QWidget {
public:
    // The colour is a pointer to a member of ThemeColors, not a colour value, so the row picks it
    // from the theme in force whenever it paints.
    AccountMenuRow(AppIcon icon, QString label, QColor ThemeColors::*color, std::optional<AppIcon> trailing,
        QWidgetAction* action)
        : icon_(icon)
        , label_(std::move(label))
        , color_(color)
        , trailing_(trailing)
        , action_(action)
    {
        setFixedHeight(menuRowHeight);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        // The label is only painted, so assistive tools need it as the accessible name.
        setAccessibleName(label_);
    }

    QString label() const { return label_; }

    // Wide enough for the whole label in every language, measured to the
    // fraction of a pixel in the font the row paints with.
    QSize sizeHint() const override
    {
        const int labelWidth = qCeil(QFontMetricsF(labelFont()).horizontalAdvance(label_));
        // Mirrors the offsets in paintEvent. Without a trailing icon the fixed parts add up to 57,
        // so the 224 minimum holds for labels up to 167 px; the trailing icon of 20 and its gap of
        // 8 lower that to 139. Changing an offset in only one of the two places would cut labels
        // or leave a gap.
        return { std::max(menuMinWidth, 12 + railGlyphSize + 12 + labelWidth + (trailing_ ? 28 : 0) + 12),
            menuRowHeight };
    }
    // Keeps a layout from squeezing the row below the width of its label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = colors.onSurface;
            hover.setAlphaF(0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
        }
        const QColor color = colors.*color_;
        const int middle = height() / 2;
        painter.drawPixmap(12, middle - railGlyphSize / 2,
            AppIcons::pixmap(icon_, color, railGlyphSize, devicePixelRatioF()));
        int right = width() - 12;
        if (trailing_) {
            // These 20 and 8 are the 28 that sizeHint reserves for the trailing icon.
            right -= 20;
            painter.drawPixmap(
                right, middle - 10, AppIcons::pixmap(*trailing_, color, 20, devicePixelRatioF()));
            right -= 8;
        }
        painter.setFont(labelFont());
        painter.setPen(color);
        const QRect textRect(12 + railGlyphSize + 12, 0, right - (12 + railGlyphSize + 12), height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(label_, Qt::ElideRight, textRect.width()));
    }
    // The hover tint depends on underMouse, so entering and leaving have to request a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row cancels the click, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            action_->trigger();
        }
    }

private:
    // Shared by sizeHint and paintEvent, so the measured width matches what is drawn.
    QFont labelFont() const
    {
        QFont font = this->font();
        font.setPixelSize(14);
        font.setBold(true);
        return font;
    }

    AppIcon icon_;
    QString label_;
    QColor ThemeColors::*color_;
    std::optional<AppIcon> trailing_;
    QWidgetAction* action_;
};

// The menu owns the action as its parent, and the action owns the row through setDefaultWidget, so
// deleting the menu frees all three.
QWidgetAction* addMenuRow(QMenu* menu, const QString& name, AppIcon icon, const QString& label,
    QColor ThemeColors::*color = &ThemeColors::onSurface, std::optional<AppIcon> trailing = std::nullopt)
{
    auto* action = new QWidgetAction(menu);
    action->setObjectName(name);
    action->setText(label);
    auto* row = new AccountMenuRow(icon, label, color, trailing, action);
    action->setDefaultWidget(row);
    // Connected before the caller adds its own handlers, and Qt runs them in connection order: the
    // menu closes first, then the request goes out. Deletion on close is deferred, so the action
    // still exists while the later handlers run.
    QObject::connect(action, &QAction::triggered, menu, &QMenu::close);
    menu->addAction(action);
    return action;
}

} // namespace

SidebarDestinationButton::SidebarDestinationButton(
    NavDestination destination, QString label, bool selected, bool collapsed, QWidget* parent)
    : DestinationButton(
        std::move(destination), std::move(label), selected, QStringLiteral("sidebar_"), parent)
    , collapsed_(collapsed)
{
    // A collapsed button paints only its icon, so the tooltip is where the label can be read.
    if (collapsed_) {
        setToolTip(plainToolTip(text()));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SidebarDestinationButton::sizeHint() const
{
    return { collapsed_ ? buttonHeight : 180, buttonHeight };
}

QRect SidebarDestinationButton::labelRect() const
{
    // The text starts at 12 + 21 + 10 = 43 and stops 8 before the right edge, so a button 180 wide
    // leaves 129 for it.
    constexpr int left = expandedIconLeft + railGlyphSize + 10;
    return { left, 0, width() - left - 8, height() };
}

// Tries 14 and then 13 px, and falls back to 12 without measuring; a label too long even for that
// is elided when painted. The weight is part of the measurement, so a label may get a smaller size
// when selected, as bold runs wider.
QFont SidebarDestinationButton::labelFont() const
{
    const QFont::Weight weight = isSelectedDestination() ? QFont::Bold : QFont::DemiBold;
    for (int pixelSize = 14; pixelSize > 12; --pixelSize) {
        const QFont font = paintedFont(this, pixelSize, weight);
        if (fitsLabelRect(font)) {
            return font;
        }
    }
    return paintedFont(this, 12, weight);
}

bool SidebarDestinationButton::fitsLabelRect(const QFont& font) const
{
    // To the fraction of a pixel, as the eliding measures it.
    return QFontMetricsF(font).horizontalAdvance(text()) <= labelRect().width();
}

// A collapsed button counts as showing its label whole, since it has no label area to measure.
bool SidebarDestinationButton::showsWholeLabel() const
{
    return collapsed_ || fitsLabelRect(labelFont());
}

void SidebarDestinationButton::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps antialiased edges inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    if (isSelectedDestination()) {
        // The current page: the filled row and a bar in the primary colour at its start.
        painter.setBrush(colors.primaryContainer);
        painter.drawRoundedRect(box, 12, 12);
        painter.setBrush(colors.primary);
        // In a row 42 high the box is 41, so the bar is 21 high, with 10 left free above and
        // below.
        painter.drawRoundedRect(QRectF(box.left() + 3, box.top() + 10, 4, box.height() - 20), 2, 2);
    }
    // Painted after the selected fill, so the current row reacts to the pointer as well.
    if (underMouse() || isDown()) {
        // Hover and press only tint the row, so that no other row looks current.
        QColor tint = colors.onSurface;
        tint.setAlphaF(isDown() ? 0.10f : 0.04f);
        painter.setBrush(tint);
        painter.drawRoundedRect(box, 12, 12);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 px to either side of its path; the inset of 1 keeps the ring
        // inside the box, and radius 11 follows the box's corner of 12.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }
    const QColor color = isSelectedDestination() ? colors.onPrimaryContainer : colors.onSurfaceVariant;
    const int iconLeft = collapsed_ ? (width() - railGlyphSize) / 2 : expandedIconLeft;
    painter.drawPixmap(iconLeft, (height() - railGlyphSize) / 2,
        AppIcons::pixmap(destination().icon, color, railGlyphSize, devicePixelRatioF()));
    if (collapsed_) {
        return;
    }
    painter.setPen(isSelectedDestination() ? colors.onPrimaryContainer : colors.onSurface);
    painter.setFont(labelFont());
    const QRect textRect = labelRect();
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

AccountMenuButton::AccountMenuButton(
    const AppUser& user, const AppTranslations& texts, bool collapsed, QWidget* parent)
    : QAbstractButton(parent)
    , name_(user.name)
    , collapsed_(collapsed)
{
    setObjectName(QStringLiteral("accountMenuButton"));
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint on entering and leaving, which the fill chosen in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the expanded button has wrapping text whose height depends on the width; the collapsed
    // one returns below before it gets a layout.
    policy.setHeightForWidth(!collapsed);
    setSizePolicy(policy);
    if (collapsed) {
        return;
    }
    // The name takes a line more where it needs one and is cut after the
    // second, in the family of its own script; the role stays whole below it.
    auto* name = new ElidedLabel(user.name);
    name->setObjectName(QStringLiteral("accountName"));
    setTextStyle(name, TextStyle::titleSmall);
    name->setMaximumLineCount(2);
    showRecordText(name, user.name);
    auto* role = new QLabel(RoleNavigation::roleLabel(texts, user.role));
    role->setObjectName(QStringLiteral("accountRole"));
    setTextStyle(role, TextStyle::bodySmall, TextTone::variant);
    role->setWordWrap(true);
    auto* lines = new QVBoxLayout(this);
    // Beside the avatar, and clear of the expand icon.
    lines->setContentsMargins(accountTextLeft, 8, accountIconRight + accountIconSize + 6, 8);
    lines->setSpacing(1);
    // Equal stretches above and below centre the two lines, level with the avatar, which is
    // painted at half the height.
    lines->addStretch(1);
    for (QLabel* label : std::initializer_list<QLabel*> { name, role }) {
        // A name that contains markup characters is shown as typed instead of being read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        // Lets presses and hover over the text reach the button underneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(label);
    }
    lines->addStretch(1);
}

QString AccountMenuButton::initialOf(const QString& name)
{
    // The qualification is required: inside the class the plain name finds this member, which
    // would call itself without end.
    return dovrenta::initialOf(name);
}

QSize AccountMenuButton::sizeHint() const
{
    if (collapsed_) {
        return { 52, accountHeight };
    }
    return { 196, heightForWidth(196) };
}

// Needs the layout, so it applies to the expanded button only; sizeHint returns earlier for a
// collapsed one. The result is 56 or more, and grows when the name or role wraps.
int AccountMenuButton::heightForWidth(int width) const
{
    return std::max(accountHeight, layout()->totalHeightForWidth(width));
}

// Paints the box, the avatar with its initial and the expand icon. Name and role are child labels
// that draw themselves on top.
void AccountMenuButton::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outlineVariant, 1));
    QColor fill = colors.surfaceContainerLowest;
    if (underMouse() || isDown()) {
        fill = colors.surfaceContainer;
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 14, 14);

    // Expanded, the centre lies at 8 + 18 = 26 from the left; collapsed, in the middle. Half the
    // height keeps the avatar centred when a second name line makes the button taller.
    const QPointF center(collapsed_ ? width() / 2.0 : 8 + avatarRadius, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(center, avatarRadius, avatarRadius);
    painter.setPen(colors.onPrimaryContainer);
    painter.setFont(fontForText(paintedFont(this, 15, QFont::Bold), name_));
    painter.drawText(
        QRectF(center.x() - avatarRadius, center.y() - avatarRadius, avatarRadius * 2.0, avatarRadius * 2.0),
        Qt::AlignCenter, initialOf(name_));
    if (!collapsed_) {
        painter.drawPixmap(width() - accountIconRight - accountIconSize, height() / 2 - accountIconSize / 2,
            AppIcons::pixmap(
                AppIcon::expandMore, colors.onSurfaceVariant, accountIconSize, devicePixelRatioF()));
    }
}

// Child widgets are created without a parent and come to belong to the rail when its layouts or
// the scroll area take them in.
RoleNavigationRail::RoleNavigationRail(const AppUser& user, const QString& currentRouteName, bool collapsed,
    const AppTranslations& texts, QWidget* parent)
    : QWidget(parent)
    , user_(user)
    , texts_(texts)
    , accountButton_(new AccountMenuButton(user, texts, collapsed))
{
    setObjectName(QStringLiteral("roleNavigationRail"));
    setFixedWidth(collapsed ? collapsedWidth : expandedWidth);
    auto* column = new QVBoxLayout(this);
    // No margin on the right: the list reaches the rail's edge (below); the
    // header and the account button keep one of their own.
    const int side = 10;
    column->setContentsMargins(side, 18, 0, 14);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, side, 0);
    header->setSpacing(10);
    header->addWidget(new DovrentaMark(40), 0, collapsed ? Qt::AlignHCenter : Qt::AlignLeft);
    if (!collapsed) {
        auto* titles = new QVBoxLayout;
        titles->setSpacing(0);
        auto* product = new QLabel(QStringLiteral("Dovrenta"));
        setTextStyle(product, TextStyle::titleMedium);
        product->setTextFormat(Qt::PlainText);
        product->setMinimumWidth(1);
        // With the minimum width of 1, this stops the title's text from demanding room in the
        // fixed-width rail.
        product->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(product);
        // A long role's workspace line takes a second line.
        QLabel* workspace
            = wrappedLabel(workspaceLine(user.role, texts), TextStyle::bodySmall, TextTone::variant);
        workspace->setObjectName(QStringLiteral("workspaceLine"));
        titles->addWidget(workspace);
        header->addLayout(titles, 1);
    }
    column->addLayout(header);

    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, side, 0);
    listColumn->setSpacing(4);
    const QList<NavDestination> visible = RoleNavigation::visibleDestinations(user);
    // On a page that belongs to no destination this is -1, which equals no index below, so no
    // button is selected.
    const qsizetype selected = RoleNavigation::sidebarSelectedIndex(visible, currentRouteName);
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const NavDestination& destination = visible[i];
        auto* button = new SidebarDestinationButton(
            destination, RoleNavigation::destinationLabel(texts, destination), i == selected, collapsed);
        // The route is captured by value because the list it comes from is gone once the
        // constructor ends.
        connect(button, &QAbstractButton::clicked, this,
            [this, route = destination.routeName] { Q_EMIT destinationChosen(route); });
        listColumn->addWidget(button);
        buttons_.append(button);
    }
    // Takes up spare height so that a short list stays at the top.
    listColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    // The list follows the width of the visible area, which lets the expanding buttons fill it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the destinations; the list is no control of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The list's scroll bar stands in the rail's right margin, so the
    // destinations keep their width whether it shows or not.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setObjectName(QStringLiteral("railScrollBar"));
    // The range is empty while everything fits. Once it is not, the margin shrinks by what the
    // scroll bar takes: a bar 8 wide turns 10 into 2. A bar wider than 10 leaves a margin of 0 and
    // does narrow the buttons. The lambda can use side without capturing it only because it is a
    // constant known at compile time.
    connect(bar, &QScrollBar::rangeChanged, list, [listColumn, bar](int minimum, int maximum) {
        const int margin = maximum > minimum ? std::max(0, side - bar->sizeHint().width()) : side;
        listColumn->setContentsMargins(0, 0, margin, 0);
    });
    // The list gets all height left over, which holds the account button at the bottom.
    column->addWidget(scroll, 1);

    accountButton_->setToolTip(plainToolTip(texts.t("account.menu", "Account")));
    accountButton_->setAccessibleName(accountButton_->toolTip());
    // A new menu is made for each click and deletes itself on closing; otherwise old menus would
    // pile up as children of the rail. popup returns at once, so the menu has to outlive this
    // handler.
    connect(accountButton_, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = accountMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QSize size = menu->sizeHint();
        // The size is asked for beforehand because the menu opens upwards: a menu 200 high starts
        // 206 above the button's top, which leaves a gap of 6.
        menu->popup(accountButton_->mapToGlobal(QPoint(0, -size.height() - 6)));
    });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, side, 0);
    footer->addWidget(accountButton_);
    column->addLayout(footer);
}

QString RoleNavigationRail::workspaceLine(AppRole role, const AppTranslations& texts)
{
    if (role == AppRole::deliveryAgent) {
        return texts.t("shell.workspace.delivery", "Delivery workspace");
    }
    // The role is put in after translation, so each language can place it where its sentence needs
    // it.
    return texts.t("shell.workspace.role", "{role} workspace")
        .replace(QStringLiteral("{role}"), RoleNavigation::roleLabel(texts, role));
}

// Returns a menu that is not yet shown. The rail is its parent, but a caller who wants it gone
// sooner has to arrange that, as the account button does.
QMenu* RoleNavigationRail::accountMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("accountMenu"));
    menu->setMinimumWidth(menuMinWidth);
    // Decides which profile routes the menu leads to; captured by value, as the handlers run after
    // this method has returned.
    const bool agent = user_.role == AppRole::deliveryAgent;
    const auto language = addMenuRow(menu, QStringLiteral("accountLanguage"), AppIcon::language,
        texts_.t("settings.language.title", "Language"), &ThemeColors::onSurface, AppIcon::expandMore);
    menu->addSeparator();
    const auto profile = addMenuRow(
        menu, QStringLiteral("accountProfile"), AppIcon::person, texts_.t("account.profile", "Profile"));
    const auto edit = addMenuRow(menu, QStringLiteral("accountEditProfile"), AppIcon::edit,
        texts_.t("account.edit_profile", "Edit profile"));
    menu->addSeparator();
    const auto logout = addMenuRow(menu, QStringLiteral("accountLogout"), AppIcon::logout,
        texts_.t("account.logout", "Logout"), &ThemeColors::error);
    // Signals joined to signals: the rail only passes on the wish to change language or log out,
    // and its user has to act on it.
    connect(language, &QAction::triggered, this, &RoleNavigationRail::languageRequested);
    connect(profile, &QAction::triggered, this, [this, agent] {
        Q_EMIT destinationChosen(agent ? RouteNames::deliveryProfile : RouteNames::adminProfile);
    });
    connect(edit, &QAction::triggered, this, [this, agent] {
        Q_EMIT destinationChosen(agent ? RouteNames::deliveryProfileEdit : RouteNames::adminProfileEdit);
    });
    connect(logout, &QAction::triggered, this, &RoleNavigationRail::logoutRequested);
    return menu;
}

void RoleNavigationRail::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.card);
    painter.setPen(colors.outlineVariant);
    // The dividing line lies in the last pixel column, inside the rail's fixed width.
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

} // namespace dovrenta

#include "moc_role_navigation_rail.cpp"

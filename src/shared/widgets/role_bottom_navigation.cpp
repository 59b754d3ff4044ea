#include "shared/widgets/role_bottom_navigation.h"

#include "core/state/run_action.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int barGlyphSize = 21;
constexpr QSize indicatorSize { 56, 32 };
constexpr QSize emphasisPillSize { 46, 32 };

// A tile of the More sheet: an outlined row with the icon and the label.
QPushButton* moreTile(const NavDestination& destination, const QString& label)
{
    auto* tile = new QPushButton(label);
    tile->setObjectName(QStringLiteral("moreTile_") + destination.routeName);
    tile->setIcon(AppIcons::icon(destination.icon, &ThemeColors::onSurface));
    tile->setIconSize(QSize(barGlyphSize, barGlyphSize));
    tile->setStyleSheet(QStringLiteral("text-align: left; padding-left: 16px; min-height: 52px;"));
    setButtonStyle(tile, ButtonStyle::outlined);
    return tile;
}

} // namespace

BottomNavigationEntry::BottomNavigationEntry(
    NavDestination destination, QString label, bool selected, QWidget* parent)
    : DestinationButton(
        std::move(destination), std::move(label), selected, QStringLiteral("bottomNav_"), parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize BottomNavigationEntry::sizeHint() const
{
    return { indicatorSize.width() + 8, RoleBottomNavigation::barHeight };
}

void BottomNavigationEntry::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const int top = 12;
    const bool pill = isSelectedDestination() || destination().emphasized;
    const QSize pillSize = isSelectedDestination() ? indicatorSize : emphasisPillSize;
    const QRect pillRect(QPoint((width() - pillSize.width()) / 2, top), pillSize);
    if (pill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        painter.drawRoundedRect(pillRect, pillSize.height() / 2.0, pillSize.height() / 2.0);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(pillRect).adjusted(-3, -3, 3, 3), 19, 19);
    }
    const QColor iconColor = pill ? colors.onPrimaryContainer : colors.onSurfaceVariant;
    const QPixmap icon = AppIcons::pixmap(destination().icon, iconColor, barGlyphSize, devicePixelRatioF());
    painter.drawPixmap(
        QPoint((width() - barGlyphSize) / 2, pillRect.center().y() - barGlyphSize / 2 + 1), icon);

    painter.setFont(paintedFont(this, 12, isSelectedDestination() ? QFont::Bold : QFont::DemiBold));
    painter.setPen(isSelectedDestination() ? colors.onSurface : colors.onSurfaceVariant);
    const QRect labelRect(2, pillRect.bottom() + 4, width() - 4, height() - pillRect.bottom() - 8);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, labelRect.width()));
}

RoleBottomNavigation::RoleBottomNavigation(const AppUser& user, const QString& currentRouteName,
    const AppTranslations& texts, std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent)
    , packed_(
          RoleNavigation::packMobileDestinations(RoleNavigation::visibleDestinations(user), currentRouteName))
    , texts_(texts)
    , dialogs_(std::move(dialogs))
{
    setObjectName(QStringLiteral("roleBottomNavigation"));
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    const qsizetype selected = RoleNavigation::bottomSelectedIndex(packed_, currentRouteName);
    for (qsizetype i = 0; i < packed_.primary.size(); ++i) {
        const NavDestination& destination = packed_.primary[i];
        auto* entry = new BottomNavigationEntry(
            destination, RoleNavigation::destinationLabel(texts_, destination), i == selected, this);
        connect(entry, &QAbstractButton::clicked, this, [this, destination] { choose(destination); });
        row->addWidget(entry);
        entries_.append(entry);
    }
}

void RoleBottomNavigation::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.card);
    painter.setPen(colors.outlineVariant);
    painter.drawLine(0, 0, width(), 0);
}

void RoleBottomNavigation::choose(const NavDestination& destination)
{
    if (destination.routeName == RoleNavigation::moreRouteName) {
        if (!packed_.overflow.isEmpty()) {
            showMoreDestinations();
        }
        return;
    }
    Q_EMIT destinationChosen(destination.routeName);
}

void RoleBottomNavigation::showMoreDestinations()
{
    const auto build
        = [texts = texts_, overflow = packed_.overflow](SheetAnswer<QString> answer) -> QWidget* {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 4, 20, 24);
        column->setSpacing(8);
        auto* title = new QLabel(texts.t("nav.more", "More"));
        setTextStyle(title, TextStyle::titleLarge);
        column->addWidget(title);
        column->addSpacing(4);
        for (const NavDestination& destination : overflow) {
            auto* tile = moreTile(destination, RoleNavigation::destinationLabel(texts, destination));
            QObject::connect(tile, &QPushButton::clicked, tile,
                [answer, route = destination.routeName] { answer(route); });
            column->addWidget(tile);
        }
        return content;
    };
    runAction(
        this, dialogs_->sheet<QString>(this, build),
        [this](const std::optional<QString>& route) {
            if (route) {
                Q_EMIT destinationChosen(*route);
            }
        },
        logFailure("The More sheet"));
}

} // namespace dovrenta

#include "moc_role_bottom_navigation.cpp"

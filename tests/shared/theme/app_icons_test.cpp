#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "support/pixel_probe.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

std::vector<AppIcon> allIcons()
{
    std::vector<AppIcon> icons;
    for (int i = 0; i <= static_cast<int>(AppIcon::wifiOff); ++i) {
        icons.push_back(static_cast<AppIcon>(i));
    }
    return icons;
}

TEST(AppIconsTest, EveryIconIsAValidSvgDrawnInTheColourAskedFor)
{
    const QColor orange(0xd0, 0x60, 0x10);
    for (const AppIcon icon : allIcons()) {
        SCOPED_TRACE(AppIcons::resourcePath(icon).toStdString());
        QFile file(AppIcons::resourcePath(icon));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QSvgRenderer(file.readAll()).isValid());

        const QPixmap pixmap = AppIcons::icon(icon, orange).pixmap(24, 24);
        ASSERT_EQ(pixmap.size(), QSize(24, 24));
        EXPECT_EQ(test::dominantOpaqueColor(pixmap.toImage()), orange);
    }
}

TEST(AppIconsTest, RendersAtTheDevicePixelRatioAndFadesWhenDisabled)
{
    const QPixmap sharp = AppIcons::pixmap(AppIcon::home, Qt::black, 24, 2.0);
    EXPECT_EQ(sharp.size(), QSize(48, 48));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);

    const QIcon icon = AppIcons::icon(AppIcon::home, Qt::black);
    const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
    int maxAlpha = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            maxAlpha = std::max(maxAlpha, qAlpha(disabled.pixel(x, y)));
        }
    }
    EXPECT_GT(maxAlpha, 0);
    EXPECT_LE(maxAlpha, 100);
}

using ThemedIconsTest = test::ThemedTest;

TEST_F(ThemedIconsTest, ThemedIconFollowsTheThemeInForceWhenPainted)
{
    const QIcon icon = AppIcons::icon(AppIcon::refresh, &ThemeColors::primary);
    for (const auto& theme : { AppTheme::light(), AppTheme::dark() }) {
        theme.apply(*qApp);
        EXPECT_EQ(test::dominantOpaqueColor(icon.pixmap(32).toImage()), theme.colors().primary);
    }
}

TEST(AppIconsTest, AppIconImageIsBundled)
{
    const QPixmap appIcon(QString::fromLatin1(appIconResourcePath));
    EXPECT_FALSE(appIcon.isNull());
    EXPECT_EQ(appIcon.width(), appIcon.height());
}

// The pixels of `area` in `image` that stand out clearly from `background`.
int standingOut(const QImage& image, const QRect& area, const QColor& background)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int difference = std::abs(pixel.red() - background.red())
                + std::abs(pixel.green() - background.green()) + std::abs(pixel.blue() - background.blue());
            count += difference > 150 ? 1 : 0;
        }
    }
    return count;
}

// A sheet of every icon at 24 px in both themes (saved as PNGs for review):
// every icon stands out from the sheet's background.
TEST_F(ThemedIconsTest, GalleryShowsEveryIconOnTheBackgroundOfBothThemes)
{
    for (const auto& theme : { AppTheme::light(), AppTheme::dark() }) {
        theme.apply(*qApp);
        QWidget sheet;
        auto* grid = new QGridLayout(&sheet);
        grid->setSpacing(16);
        grid->setContentsMargins(24, 24, 24, 24);
        int index = 0;
        for (const AppIcon icon : allIcons()) {
            auto* label = new QLabel;
            label->setPixmap(AppIcons::pixmap(icon, theme.colors().onSurface, 24, 2.0));
            grid->addWidget(label, index / 12, index % 12);
            ++index;
        }
        sheet.setAutoFillBackground(true);
        sheet.show();
        const QString name
            = theme.colors().isDark() ? QStringLiteral("icons_dark") : QStringLiteral("icons_light");
        const QImage shown = sheet.grab().toImage();
        const QColor background = shown.pixelColor(0, 0);
        for (const QLabel* label : sheet.findChildren<QLabel*>()) {
            EXPECT_GE(standingOut(shown, label->geometry(), background), 20)
                << name.toStdString() << " at " << label->x() << "," << label->y();
        }
        EXPECT_FALSE(test::saveWidgetPng(&sheet, name).isEmpty());
    }
}

} // namespace
} // namespace dovrenta

// Every screen there is, in each of its steps, shown as a desktop shows it:
// in the five built-in languages at the two widths layouts are checked at,
// and as screenshots at two window sizes in both themes and in Tamil. Each
// must show all of its text and a visible focus on every control; the sign-in
// and code screens must be usable from the keyboard alone.
#include "layout_check.h"
#include "run_task.h"
#include "screen_walk.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/language_picker.h"
#include "widget_snapshot.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using EntryScreensLayoutTest = ScreenWalkTest;

TEST(LayoutCheckTest, FindsCutTextsAndControlsThatHideTheirFocus)
{
    QWidget window;
    window.resize(400, 300);
    auto* cut = new QLabel(QStringLiteral("A label far too long for its forty pixels"), &window);
    cut->setGeometry(10, 10, 40, 20);
    auto* elided = new QLabel(QStringLiteral("Elided on purpose, as long as it likes"), &window);
    elided->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elided->setGeometry(10, 40, 40, 20);
    auto* plain = new QPushButton(QStringLiteral("Plain"), &window);
    plain->setObjectName(QStringLiteral("plain"));
    plain->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #eee; }"));
    plain->setGeometry(10, 80, 120, 40);
    auto* ringed = new QPushButton(QStringLiteral("Ringed"), &window);
    ringed->setStyleSheet(QStringLiteral("QPushButton { border: none; background: #eee; }"
                                         "QPushButton:focus { border: 2px solid #153d30; }"));
    ringed->setGeometry(10, 140, 120, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(test::layoutFaults(&window),
        (QStringList { u"text does not fit: A label far too long for its forty pixels"_qs,
            u"no visible focus: QPushButton \"plain\""_qs }));
}

// Widgets that one layout placed over each other overlap, also in layouts
// inside it; a hidden one, one laid over them by hand and one that the grid
// aligns over the others in their cell do not count.
TEST(LayoutCheckTest, FindsWidgetsThatALayoutPlacedOverEachOther)
{
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    auto* name = new QLabel(QStringLiteral("Gopalakrishnan"));
    auto* phone = new QLabel(QStringLiteral("98470 12345"));
    auto* hidden = new QLabel(QStringLiteral("Hidden"));
    grid->addWidget(name, 0, 0);
    grid->addWidget(phone, 0, 0);
    grid->addWidget(hidden, 0, 0);
    hidden->hide();
    grid->addWidget(new QLabel(QStringLiteral("Aligned over")), 0, 0, Qt::AlignTop);
    auto* below = new QPushButton(QStringLiteral("Below"));
    column->addWidget(below);
    auto* laidOver = new QLabel(QStringLiteral("Laid over"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    laidOver->setGeometry(below->geometry());

    EXPECT_EQ(test::overlapsOf(&window),
        QStringList { u"QLabel \"Gopalakrishnan\" and QLabel \"98470 12345\""_qs });
}

// A card shown a moment ago and then filled, as a failed load shows its card,
// is measured as its layout will place it, before anything of it is painted.
TEST(LayoutCheckTest, MeasuresACardShownJustNowAsItsLayoutPlacesIt)
{
    QWidget window;
    window.resize(600, 200);
    auto* column = new QVBoxLayout(&window);
    auto* card = new QWidget;
    auto* row = new QHBoxLayout(card);
    auto* message = new QLabel;
    message->setWordWrap(true);
    row->addWidget(message, 1);
    auto* retry = new QPushButton;
    row->addWidget(retry);
    card->hide();
    column->addWidget(card);
    column->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    card->show();
    message->setText(QStringLiteral("The figures could not be loaded."));
    retry->setText(QStringLiteral("A long label that asks to try again"));
    EXPECT_EQ(test::clippedTextsOf(&window), QStringList());
}

// A page may move a control to another window while the check looks at the
// one before it (a row taken into a sheet): what has left is not looked at.
TEST(LayoutCheckTest, AControlThatLeavesTheWindowMeanwhileIsNotLookedAt)
{
    const QString ringed = QStringLiteral("QPushButton { border: none; background: #eee; }"
                                          "QPushButton:focus { border: 2px solid #153d30; }");
    // Armed once the window is active: the check's own look at the first button moves the other.
    // Declared before the windows, whose destruction moves the focus once more.
    bool armed = false;
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    QWidget window;
    window.resize(400, 200);
    auto* column = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("First"));
    first->setStyleSheet(ringed);
    column->addWidget(first);
    auto* leaving = new QPushButton(QStringLiteral("Leaving"));
    leaving->setStyleSheet(ringed);
    column->addWidget(leaving);
    QObject::connect(qApp, &QApplication::focusChanged, &window,
        [&armed, &elsewhere, first, leaving](QWidget*, QWidget* now) {
            if (armed && now == first) {
                QTimer::singleShot(0, &elsewhere, [&elsewhere, leaving] {
                    leaving->setParent(&elsewhere);
                    leaving->show();
                });
            }
        });
    elsewhere.show();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    armed = true;
    EXPECT_EQ(test::layoutFaults(&window), QStringList());
    EXPECT_EQ(leaving->parentWidget(), &elsewhere);
}

TEST_F(EntryScreensLayoutTest, EveryScreenFitsAndShowsItsFocusInEveryLanguage)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const ScreenStep& step : steps()) {
        step.prepare();
        for (const char* language : languages) {
            shell.setTexts(AppTranslations(QString::fromLatin1(language)));
            for (const int width : { 900, 1280 }) {
                SCOPED_TRACE(std::string(step.name) + " " + language + " " + std::to_string(width));
                const qsizetype sent = session.sandbox.service().requestLog().size();
                auto screen = show(step.build(), QSize(width, 800));
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                // A signed-in screen loads in a session that lasts, not behind a failure.
                if (shell.user()) {
                    EXPECT_EQ(requestsWithoutSession(sent), QStringList());
                }
            }
        }
    }
}

// The language selector of the profile and of the preferences names the
// language in use whole, in each language with its own font, at both widths.
TEST_F(EntryScreensLayoutTest, TheLanguageSelectorNamesTheWholeLanguageInEveryLanguage)
{
    signInAsAdmin();
    for (const char* language : languages) {
        const QString code = QString::fromLatin1(language);
        AppTheme(ThemeBrightness::light, code).apply(*qApp);
        shell.setTexts(AppTranslations(code));
        for (const QString& route : { RouteNames::adminProfile, RouteNames::settingsPreferences }) {
            for (const int width : { 900, 1280 }) {
                SCOPED_TRACE(route.toStdString() + " " + language + " " + std::to_string(width));
                auto screen = show(atRoute(route), QSize(width, 800));
                const auto* selector = screen->findChild<AppLanguageSelector*>();
                ASSERT_TRUE(selector);
                test::settleLayouts();
                EXPECT_EQ(selector->shownLanguage(),
                    LanguageChoices::label(LanguageChoices::current(builtInAppLanguages(), code)));
                EXPECT_EQ(test::clippedTextsOf(screen.get()), QStringList());
                EXPECT_FALSE(test::saveWidgetPng(
                    screen.get(), u"language_selector_%1_%2_%3"_qs.arg(route, code).arg(width))
                                 .isEmpty());
            }
        }
    }
}

TEST_F(EntryScreensLayoutTest, ScreenshotsOfTheEntryScreensAndTheFrame)
{
    const struct {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
    } looks[] = {
        { "light", ThemeBrightness::light, "en" },
        { "dark", ThemeBrightness::dark, "en" },
        { "tamil", ThemeBrightness::light, "ta" },
    };
    for (const auto& look : looks) {
        AppTheme(look.brightness).apply(*qApp);
        for (const ScreenStep& step : steps()) {
            step.prepare();
            shell.setTexts(AppTranslations(QString::fromLatin1(look.language)));
            for (const QSize size : { QSize(1280, 720), QSize(1920, 1080) }) {
                const QString name = QStringLiteral("desktop_%1_%2_%3x%4")
                                         .arg(QString::fromLatin1(step.name), QString::fromLatin1(look.name))
                                         .arg(size.width())
                                         .arg(size.height());
                SCOPED_TRACE(name.toStdString());
                const qsizetype sent = session.sandbox.service().requestLog().size();
                auto screen = show(step.build(), size);
                // The picture first: the check scrolls each control into view.
                EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                if (shell.user()) {
                    EXPECT_EQ(requestsWithoutSession(sent), QStringList());
                }
            }
        }
    }
}

} // namespace
} // namespace dovrenta

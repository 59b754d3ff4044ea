/*
 * Hosts the help browser as a page and opens the help session for the context named in the route.
 * The constructor reads that context and adds the browser to the body. Showing and resizing the
 * page both fit the browser's height to the window, while only the first show queues the opening
 * of the session.
 */
#include "features/help/presentation/help_docs_screen.h"

#include "features/help/presentation/help_docs_browser.h"
#include "features/help/presentation/help_docs_session.h"

#include <QTimer>

namespace dovrenta {

namespace {

constexpr int frameAllowance = 130;
constexpr int minHeight = 560;
constexpr int maxHeight = 980;

std::optional<QString> contextOf(const RouteEntry& entry)
{
    // A missing parameter and one made of blanks both count as no context.
    const QString context = entry.location.query.value(QStringLiteral("context")).trimmed();
    return context.isEmpty() ? std::nullopt : std::optional<QString>(context);
}

} // namespace

HelpDocsScreen::HelpDocsScreen(ShellServices& shell, const RouteEntry& entry)
    : AppScreen(shell, entry, { .title = QStringLiteral("Help Docs"), .showBack = true })
    , context_(contextOf(entry))
    , browser_(new HelpDocsBrowser(shell, HelpDocsBrowser::Form::page))
{
    body()->addWidget(browser_);
}

void HelpDocsScreen::showEvent(QShowEvent* event)
{
    AppScreen::showEvent(event);
    fitHeight();
    if (opened_) {
        return;
    }
    opened_ = true;
    // After the first frame, and only while the page is still there.
    QTimer::singleShot(0, this, [this] {
        container()
            .read(helpDocsSessionProvider.notifier())
            .openForContext(true, context_, t("help.knowledgebase", "Knowledgebase"));
    });
}

void HelpDocsScreen::resizeEvent(QResizeEvent* event)
{
    AppScreen::resizeEvent(event);
    fitHeight();
}

void HelpDocsScreen::fitHeight()
{
    // A window 800 high gives 670; one of 600 would give 470 and is held at 560, one of 1200 would
    // give 1070 and is held at 980.
    browser_->setFixedHeight(std::clamp(window()->height() - frameAllowance, minHeight, maxHeight));
}

} // namespace dovrenta

#include "moc_help_docs_screen.cpp"

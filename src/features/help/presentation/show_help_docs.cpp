/*
 * Opens the help session for a screen and puts a new help browser over the host's window, in a
 * panel at the right when the window is wide enough and in a bottom sheet otherwise. The browser's
 * close request closes the sheet that holds it.
 */
#include "features/help/presentation/show_help_docs.h"

#include "core/feedback/root_navigator_key.h"
#include "features/help/presentation/help_docs_browser.h"
#include "features/help/presentation/help_docs_session.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/shell_services.h"

namespace dovrenta {

namespace {

constexpr QSize dialogMaxSize(1040, 760);
constexpr int dialogMargin = 24;
constexpr double sheetHeightFraction = 0.9;
constexpr int minBrowserHeight = 420;

} // namespace

void showHelpDocs(ShellServices& shell, QWidget* from, const std::optional<QString>& routeName,
    const std::optional<QString>& title, bool restore)
{
    QWidget* host = from ? from : appRootNavigatorKey.currentWidget();
    if (host == nullptr) {
        return;
    }
    // Comes after the host check, so that a call without a window leaves the session as it was,
    // and before the browser is made, so that it starts on the opened session.
    shell.container().read(helpDocsSessionProvider.notifier()).openForContext(restore, routeName, title);
    auto* browser = new HelpDocsBrowser(shell, HelpDocsBrowser::Form::popup);
    // A window lower than 420 sets the minimum itself: at 350 high the browser asks for 350.
    browser->setMinimumHeight(std::min(minBrowserHeight, host->window()->height()));
    ModalBottomSheet* sheet = host->window()->width() >= AppPage::wideMinWidth
        ? ModalBottomSheet::openAtRight(host, browser, dialogMaxSize, dialogMargin)
        : ModalBottomSheet::open(host, browser, sheetHeightFraction, true, AppPage::wideMinWidth);
    sheet->setObjectName(QStringLiteral("helpDocsSheet"));
    QObject::connect(browser, &HelpDocsBrowser::closeRequested, sheet, &QWidget::close);
}

} // namespace dovrenta

/*
 * Lays a push button over a root widget and shows it only while the help session is minimised.
 * Bindings held by its ConsumerScope feed it: the translations change its text and with it its
 * place, the session changes its visibility. An event filter on the root places it again when the
 * root is resized, and a click reopens the help from the route and title kept in the session.
 */
#include "features/help/presentation/help_docs_floating_button.h"

#include "core/localization/app_localization_providers.h"
#include "features/help/presentation/help_docs_session.h"
#include "features/help/presentation/show_help_docs.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/shell_services.h"

#include <QEvent>

namespace dovrenta {

HelpDocsFloatingButton::HelpDocsFloatingButton(ShellServices& shell, QWidget* root)
    : QPushButton(root)
    , shell_(shell)
    , scope_(new ConsumerScope(shell.container(), this))
{
    setObjectName(QStringLiteral("helpDocsRestore"));
    setButtonStyle(this, ButtonStyle::filled);
    setIcon(AppIcons::icon(AppIcon::helpOutline, &ThemeColors::onPrimary));
    setCursor(Qt::PointingHandCursor);
    root->installEventFilter(this);
    scope_->bind(activeTranslationsProvider, [this](const AppTranslations& texts) {
        setText(texts.t("common.help", "Help"));
        setAccessibleName(texts.t("help.restore", "Restore Help Docs"));
        // A new text changes the size hint, so the button is placed again to keep its right
        // margin.
        place();
    });
    scope_->bind(helpDocsSessionProvider, [this](const HelpDocsSession& session) {
        setVisible(session.isMinimized);
        if (session.isMinimized) {
            raise();
        }
    });
    connect(this, &QPushButton::clicked, this, [this] {
        // Read at the moment of the click, so the route and title are the latest ones; the final
        // true keeps the article that was selected.
        const HelpDocsSession session = scope_->container().read(helpDocsSessionProvider);
        showHelpDocs(shell_, this, session.currentRouteName, session.currentTitle, true);
    });
}

void HelpDocsFloatingButton::place()
{
    const QSize size = sizeHint().expandedTo({ 0, ThemeMetrics::filledButtonHeight });
    const QWidget* root = parentWidget();
    // Anchored at the bottom right: in a root of 1000 x 700, a size of 120 x 40 lands at 856, 636.
    setGeometry(root->width() - margin - size.width(), root->height() - margin - size.height(), size.width(),
        size.height());
}

bool HelpDocsFloatingButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QPushButton::eventFilter(watched, event);
}

} // namespace dovrenta

#include "moc_help_docs_floating_button.cpp"

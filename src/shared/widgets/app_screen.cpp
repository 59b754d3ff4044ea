/*
 * Builds a screen either bare or inside an AppPage, and finds the field that should take the
 * keyboard when it is shown. Both constructors prepare the column that body() hands out and then
 * call start(), which passes the busy state on as busyChanged and a language change on to
 * retranslate(). Each show event then asks the virtual currentField() for its target, so a screen
 * can choose another one.
 */
#include "shared/widgets/app_screen.h"

#include "core/localization/app_localization_providers.h"
#include "core/security/app_access.h"
#include "features/auth/application/auth_controller.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace dovrenta {

namespace {

QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

AppScreen::AppScreen(ShellServices& shell, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , scope_(new ConsumerScope(shell.container(), this))
    , busy_(new BusyState(this))
    , body_(bareColumn(this))
{
    start();
}

AppScreen::AppScreen(ShellServices& shell, const RouteEntry& entry, AppPageOptions frame, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , scope_(new ConsumerScope(shell.container(), this))
    , busy_(new BusyState(this))
{
    // The content goes last among the frame's children, below any the caller listed. It has to be
    // appended before the options are moved into the page.
    auto* content = new QWidget;
    body_ = bareColumn(content);
    frame.children.append(content);
    page_ = new AppPage(shell, entry, std::move(frame));
    bareColumn(this)->addWidget(page_);
    start();
}

void AppScreen::start()
{
    connect(busy_, &BusyState::changed, this, &AppScreen::busyChanged);
    scope_->listen(activeTranslationsProvider, [this](const auto&, const auto&) { retranslate(); });
}

QWidget* AppScreen::currentField() const
{
    // The focus chain is a ring through the whole window: the walk ends on coming back to this
    // screen, and isAncestorOf() drops widgets outside it.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        // isVisible() is false while an ancestor is hidden, so nothing is found before the screen
        // is shown.
        if (isAncestorOf(widget) && isField(widget) && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus)) {
            return widget;
        }
    }
    return nullptr;
}

void AppScreen::focusCurrentField()
{
    // Checked again because an override of currentField() may return a disabled control.
    if (QWidget* field = currentField(); field != nullptr && field->isEnabled()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void AppScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusCurrentField();
}

bool mayOpenRoute(ProviderContainer& container, const QString& routeName)
{
    // With nobody signed in the answer is false, and AppAccess is not asked.
    const std::optional<AppUser> user = container.read(authControllerProvider);
    return user && AppAccess::canOpenRoute(*user, routeName);
}

AppTranslations AppScreen::texts() const
{
    return scope_->read(activeTranslationsProvider);
}

} // namespace dovrenta

#include "moc_app_screen.cpp"

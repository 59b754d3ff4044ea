#include "app_startup.h"

#include "app/container_shell_services.h"
#include "app/dovrenta_app.h"
#include "shared/router/app_router_provider.h"

#include "core/engine/engine.h"
#include "core/engine/engine_context_provider.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/state/providers.h"
#include "core/storage/windows_storage_migration.h"
#include "core/utils/detached.h"
#include "dovrenta/build_options.h"
#include "features/splash/presentation/splash_screen.h"

#include <QCoroTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace dovrenta {

namespace {

Q_LOGGING_CATEGORY(startupLog, "dovrenta.startup")

QString supportAddress()
{
    return QString::fromUtf8(
        build_options::supportAddress.data(), qsizetype(build_options::supportAddress.size()));
}

// The content view's one child fills it.
void fill(QWidget& contentView, QWidget* child)
{
    auto* layout = qobject_cast<QVBoxLayout*>(contentView.layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(&contentView);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(child);
}

// A bare page with one centred text and no way on: the user closes the window.
void showErrorScreen(Engine& engine, const QString& message)
{
    auto* page = new QWidget(&engine.contentView());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* text = new QLabel(message, page);
    text->setObjectName(QLatin1String(startupErrorTextName));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 0, Qt::AlignCenter);
    fill(engine.contentView(), page);
    engine.reportFirstFrame();
}

// The window's first frame: the splash screen's backdrop, shown while the
// root view is built behind it.
class StartupBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), brandGradient(rect()));
    }
};

// The root view over the router of the run and the shell's services.
QWidget* buildRootView(RootProviderScope& scope)
{
    ProviderContainer& container = scope.container();
    auto* services = new ContainerShellServices(container, *container.read(appRouterProvider), &scope);
    return new DovrentaApp(*services, &scope);
}

// The first frame goes up at once; the provider container, the root view and
// the services it starts are built on a later turn of the event loop, once the
// host has shown the window.
QCoro::Task<> startRootView(Engine& engine)
{
    using namespace std::chrono_literals;
    const QPointer<QWidget> backdrop(new StartupBackdrop(&engine.contentView()));
    fill(engine.contentView(), backdrop);
    engine.reportFirstFrame();
    auto nextTurn = QCoro::sleepFor(0ms);
    co_await std::move(nextTurn);
    if (!backdrop) {
        co_return;
    }
    auto* scope = new RootProviderScope(
        &engine.contentView(), { engineContextProvider.overrideWithValue(EngineContext::of(engine)) });
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildRootView(*scope));
    fill(engine.contentView(), scope);
    delete backdrop.data();
}

} // namespace

RootProviderScope::RootProviderScope(QWidget* parent, std::vector<Override> overrides)
    : QWidget(parent)
    , container_(std::make_unique<ProviderContainer>(std::move(overrides)))
{
    setObjectName(QStringLiteral("rootProviderScope"));
    container_->retryFailedLoads();
}

RootProviderScope::~RootProviderScope()
{
    // The views go first: they may still read providers while they close.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    container_.reset();
}

QString legacyImportFailedMessage()
{
    return QStringLiteral(
        "Dovrenta could not copy your existing app data. Close the app and retry, or contact %1. "
        "Your original data has been preserved.")
        .arg(supportAddress());
}

QCoro::Task<> startApplication(Engine& engine, FirebaseCore& cloud)
{
    // The engine exists before the application starts: the host created it
    // with its content view and channels.
    const QPointer<QWidget> contentView(&engine.contentView());
    bool imported = true;
    try {
        co_await WindowsStorageMigration::migrate();
    } catch (const std::exception& error) {
        qCCritical(startupLog) << "The legacy data import failed:" << error.what();
        imported = false;
    } catch (...) {
        qCCritical(startupLog) << "The legacy data import failed.";
        imported = false;
    }
    if (!contentView) {
        co_return;
    }
    if (!imported) {
        showErrorScreen(engine, legacyImportFailedMessage());
        co_return;
    }
    try {
        FirebaseBootstrap(cloud).initialize();
    } catch (const std::exception& error) {
        qCCritical(startupLog) << "The cloud app core could not be initialised:" << error.what();
        showErrorScreen(engine,
            QStringLiteral("Dovrenta could not start. Close the app and retry, or contact %1.")
                .arg(supportAddress()));
        co_return;
    }
    auto rootView = startRootView(engine);
    co_await std::move(rootView);
}

void launchApplication(Engine& engine, FirebaseCore& cloud)
{
    detached(startApplication(engine, cloud), "Start-up");
}

} // namespace dovrenta

#include "moc_app_startup.cpp"

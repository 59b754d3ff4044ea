#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace dovrenta {

class Engine;
class FirebaseCore;

// The root of the application's widgets: it owns the one provider container of
// the run, and the root view lives inside it. Its child widgets are deleted
// before the container, so that no view outlives the providers it watches.
class RootProviderScope : public QWidget {
    Q_OBJECT

public:
    explicit RootProviderScope(QWidget* parent = nullptr, std::vector<Override> overrides = {});
    ~RootProviderScope() override;

    ProviderContainer& container() const { return *container_; }

private:
    std::unique_ptr<ProviderContainer> container_;
};

// Starts the application inside `engine`, each step awaited before the next:
// the one-time import of the legacy data folder, the cloud app core, then the
// root view inside the root provider container. A failed import shows only the
// error screen, and nothing after it runs. The first frame is reported to the
// engine once the screen is built.
QCoro::Task<> startApplication(Engine& engine, FirebaseCore& cloud);

// Runs startApplication without waiting for it; whatever escapes it is logged.
void launchApplication(Engine& engine, FirebaseCore& cloud);

// The text of the error screen shown when the legacy import fails.
QString legacyImportFailedMessage();

// Object names of the start-up screens, for tests.
inline constexpr char startupErrorTextName[] = "startupErrorText";

} // namespace dovrenta

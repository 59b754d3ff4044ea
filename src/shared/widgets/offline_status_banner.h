#pragma once

#include "app/theme/app_icons.h"
#include "core/localization/app_translations.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace dovrenta {

class ProgressSpinner;

// What the banner shows: the sync controller's offline and syncing flags and
// the counts of queued writes (all of them, and those not due for replay).
struct OfflineBannerStatus {
    bool isOffline = false;
    bool isSyncing = false;
    int pending = 0;
    int failed = 0;

    bool operator==(const OfflineBannerStatus&) const = default;
};

// The notice for a status: hidden, or a message with one action.
struct OfflineNotice {
    enum class Action { refresh, retry, sync };

    bool visible = false;
    Action action = Action::refresh;
    QString message;
    QString actionLabel;
    AppIcon icon = AppIcon::wifiOff;

    static OfflineNotice forStatus(const OfflineBannerStatus& status, const AppTranslations& texts);
};

// The sync controller's operations that the banner's action starts.
struct OfflineBannerActions {
    std::function<QCoro::Task<>()> refreshConnectivityAndSync;
    std::function<QCoro::Task<>()> retryFailedFirst;
    std::function<QCoro::Task<>()> syncStaleResources;
};

// Lays a small notice over the page layer while the device is offline or
// writes wait in the offline queue: a card at the top right from 800 px wide,
// else across the bottom above the navigation. Its one action refreshes the
// connection, retries the failed writes (after asking) or syncs.
class OfflineStatusBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int desktopMinWidth = 800;

    OfflineStatusBanner(QWidget* child, OfflineBannerActions actions, QWidget* parent = nullptr);

    void setStatus(const OfflineBannerStatus& status);
    void setTexts(const AppTranslations& texts);

    QWidget* child() const { return child_; }
    QWidget* notice() const { return notice_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* actionButton() const { return action_; }
    bool usesDesktopPlacement() const { return width() >= desktopMinWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void place();
    QCoro::Task<> runAction(OfflineNotice::Action action);

    QWidget* child_;
    OfflineBannerActions actions_;
    OfflineBannerStatus status_;
    AppTranslations texts_{QStringLiteral("en")};
    QWidget* notice_;
    QLabel* icon_;
    QLabel* message_;
    QPushButton* action_;
    ProgressSpinner* spinner_;
};

} // namespace dovrenta

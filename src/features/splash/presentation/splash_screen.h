#pragma once

#include "shared/widgets/app_screen.h"

#include <QLinearGradient>

#include <chrono>
#include <exception>

class QLabel;
class QPushButton;

namespace dovrenta {

class ProgressSpinner;

// The brand's dark green, diagonally from the top-left to the bottom-right corner of `area`.
QLinearGradient brandGradient(const QRectF& area);

// The first screen of every run. After a short delay it restores the
// restaurant and the session stored on this device, refreshes the restaurant
// from the service, and then goes to the sign-in screen or to the start
// screen of the signed-in user's role; offline, on a device that holds nothing
// for the role yet, it asks to connect once and offers "Try again". It is busy
// (with its progress ring) from the start until it navigates or shows that
// notice; each step runs only while the screen is shown.
class SplashScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds startDelay { 900 };
    static constexpr std::chrono::seconds sessionRestoreLimit { 25 };
    static constexpr std::chrono::seconds sessionCleanupLimit { 5 };

    explicit SplashScreen(ShellServices& shell, QWidget* parent = nullptr);

    bool showsOfflineNotice() const { return offlineNotice_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void retranslate() override;

private:
    // The steps, in order: the stored restaurant, its refresh from the
    // service, the stored session (a failure of any clears the session), then
    // the start route chosen by the network and the local data.
    void startUp();
    void refreshTenant();
    void restoreSession();
    void clearSession(std::exception_ptr failure);
    void chooseRoute();
    void leaveAfterFailedCheck(std::exception_ptr failure);
    void tryAgain();
    void showState();

    bool offlineNotice_ = false;
    ProgressSpinner* spinner_;
    QLabel* subtitle_;
    QLabel* notice_;
    QPushButton* tryAgain_;
};

} // namespace dovrenta

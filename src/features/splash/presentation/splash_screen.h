#pragma once

#include <QCoroTask>
#include <QLinearGradient>
#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;

namespace dovrenta {

class ProgressSpinner;
class ShellServices;

// The brand's dark green, diagonally from the top-left to the bottom-right corner of `area`.
QLinearGradient brandGradient(const QRectF& area);

// The first screen of every run. After a short delay it restores the
// restaurant and the session stored on this device, refreshes the restaurant
// from the service, and then goes to the sign-in screen or to the start
// screen of the signed-in user's role; offline, on a device that holds nothing
// for the role yet, it asks to connect once and offers "Try again".
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds startDelay{900};
    static constexpr std::chrono::seconds sessionRestoreLimit{25};
    static constexpr std::chrono::seconds sessionCleanupLimit{5};

    explicit SplashScreen(ShellServices& shell, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool showsOfflineNotice() const { return offlineNotice_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> startAfterDelay();
    QCoro::Task<> startUp();
    // Restores the tenant and the session; false when the screen is gone meanwhile.
    QCoro::Task<bool> restoreSession();
    void tryAgain();
    void showState();
    void retranslate();

    ShellServices& shell_;
    bool busy_ = true;
    bool offlineNotice_ = false;
    ProgressSpinner* spinner_;
    QLabel* subtitle_;
    QLabel* notice_;
    QPushButton* tryAgain_;
};

} // namespace dovrenta

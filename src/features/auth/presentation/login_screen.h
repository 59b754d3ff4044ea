#pragma once

#include "core/offline/queue_summary.h"
#include "features/auth/application/auth_flow_state.h"
#include "features/tenant/application/tenant_controller.h"
#include "shared/widgets/app_screen.h"

#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class AppLanguageSelector;
class DeveloperCreditLink;
class ProgressSpinner;
class RestaurantIdInput;
class WrappingButtonRow;

// The sign-in screen: selects the restaurant by its restaurant ID (or the
// read-only demo restaurant) and starts the one-time-code sign-in by mobile
// number; for the demo restaurant it offers one sign-in per demo role. The
// tenant, sign-in flow and session controllers do the work; the screen keeps
// its two input texts and the restaurant's error line, and is busy while a
// restaurant or demo operation runs.
class LoginScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int wideMinWidth = 900;
    static constexpr int contentMaxWidth = 460;
    static constexpr char demoRestaurantId[] = "HALVRI01";

    explicit LoginScreen(ShellServices& shell, QWidget* parent = nullptr);

    // "table_runner" reads "Table Runner".
    static QString demoRoleLabel(const QString& roleSlug);
    // The registration page on the service's web site.
    static QUrl registrationPage();

    bool isWideLayout() const { return wide_; }

protected:
    void retranslate() override;
    // The restaurant ID, the mobile number or the first demo role, as the step requires.
    QWidget* currentField() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHero();
    QWidget* buildSignInCard();
    QWidget* buildMobileField();

    void runMainAction();
    // The restaurant error in the language of the moment: worded again
    // whenever the screen is drawn, so a change of language rewords it.
    using ErrorText = std::function<QString()>;

    // A restaurant or demo operation, busy while it runs; on failure the
    // restaurant error becomes `failureMessage`, or `unreachableMessage` when
    // given and no answer of the service arrived.
    void runRestaurantOperation(
        QCoro::Task<> operation, ErrorText failureMessage, ErrorText unreachableMessage = {});
    void continueWithMobile();
    void startSignIn();
    void signInDemo(const QString& roleSlug);
    // Changes restaurant when nothing waits on this device; offers to discard
    // writes that were refused for good, and names the members whose writes
    // still go out.
    void changeRestaurant();
    void offerDiscardThenChange(const QList<QueuedWrite>& refused);
    void forgetRestaurant();

    // No error for an empty `error`.
    void setRestaurantError(ErrorText error);
    void render();
    void updateLayout();

    TenantState tenant_;
    AuthFlowState flow_;
    bool wide_ = false;
    ErrorText restaurantError_;

    QWidget* column_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* heroSubtitle_ = nullptr;
    QWidget* restaurantEntry_ = nullptr;
    RestaurantIdInput* restaurantId_ = nullptr;
    QPushButton* demo_ = nullptr;
    QPushButton* registration_ = nullptr;
    QPushButton* changeRestaurant_ = nullptr;
    QWidget* restaurantChosen_ = nullptr;
    QLabel* restaurantName_ = nullptr;
    QLabel* restaurantErrorLabel_ = nullptr;
    QWidget* mobileBlock_ = nullptr;
    QLabel* mobileLabel_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLabel* mobileHelper_ = nullptr;
    QLabel* demoLine_ = nullptr;
    QLabel* flowError_ = nullptr;
    QPushButton* mainButton_ = nullptr;
    ProgressSpinner* mainSpinner_ = nullptr;
    QWidget* demoBlock_ = nullptr;
    WrappingButtonRow* demoRoles_ = nullptr;
    QStringList shownDemoRoles_;
    DeveloperCreditLink* credit_ = nullptr;
    AppLanguageSelector* languageSelector_ = nullptr;
};

} // namespace dovrenta

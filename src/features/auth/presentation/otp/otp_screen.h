#pragma once

#include "features/auth/application/auth_flow_state.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dovrenta {

class AppTranslations;
class OtpCodeBoxes;
class OtpSummaryCard;
class ProgressSpinner;

// The one-time-code screen of the route "otp": to whom the code went, the six
// code boxes, and Verify, Resend and Change number over the sign-in flow. Its
// only parameter is the query's "phone" text; everything else comes from the
// sign-in flow state, which outlives the screen. Digits typed or pasted
// anywhere on the screen go to the code, which keeps the keyboard; Enter in
// the code verifies.
class OtpScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int wideMinWidth = 900;
    static constexpr int wideMaxContentWidth = 520;

    OtpScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);
    ~OtpScreen() override;

    const QString& phone() const { return phone_; }

    // Parts, for tests.
    OtpSummaryCard* summaryCard() const { return summary_; }
    QWidget* developmentNotice() const { return notice_; }
    QLabel* developmentNoticeLabel() const { return noticeText_; }
    OtpCodeBoxes* codeBoxes() const { return boxes_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* verifyButton() const { return verify_; }
    QPushButton* resendButton() const { return resend_; }
    QPushButton* changeNumberButton() const { return changeNumber_; }

protected:
    void retranslate() override { render(); }
    QWidget* currentField() const override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void relayout();
    void verify();
    void resend();
    void changeNumber();

    QString phone_;
    AuthFlowState flow_;

    QLabel* title_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    OtpSummaryCard* summary_;
    QWidget* notice_;
    QLabel* noticeText_;
    QLabel* heading_;
    OtpCodeBoxes* boxes_;
    QLabel* error_;
    QPushButton* verify_;
    ProgressSpinner* verifySpinner_;
    QPushButton* resend_;
    QPushButton* changeNumber_;
};

// The development notice: names `code` when there is one, else says only that
// a development code is in force.
QString otpDevelopmentNoticeText(const AppTranslations& texts, const QString& code);

} // namespace dovrenta

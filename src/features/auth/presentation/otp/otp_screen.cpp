#include "features/auth/presentation/otp/otp_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/api_message_texts.h"
#include "core/state/providers.h"
#include "dovrenta/build_options.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/auth/presentation/otp/otp_code_boxes.h"
#include "features/auth/presentation/otp/otp_summary_card.h"
#include "shared/router/app_routes.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/painted_font.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/role_destinations.h"
#include "shared/widgets/shell_services.h"
#include "shared/widgets/themed_icon.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int topBarHeight = 64;
constexpr int spinnerSize = 20;

// The screen's top bar: the title on the card colour.
class TopBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const ThemeColors& colors = ThemeColors::of(this);
        painter.fillRect(rect(), colors.card);
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
    }
};

// The card in the tertiary-container colour with a construction icon and a
// bold text, shown while the service's development code is in force.
class DevelopmentNotice : public QWidget {
public:
    explicit DevelopmentNotice(QLabel* text, QWidget* parent = nullptr)
        : QWidget(parent)
        , text_(text)
    {
        setObjectName(QStringLiteral("otpDevelopmentNotice"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(
            new ThemedIcon(AppIcon::construction, 22, &ThemeColors::onTertiaryContainer), 0, Qt::AlignTop);
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        text_->setFont(paintedFont(text_, 14, QFont::Bold));
        row->addWidget(text_, 1);
        followTheme();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            followTheme();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeColors::of(this).tertiaryContainer);
        painter.drawRoundedRect(QRectF(rect()), ThemeMetrics::fieldRadius, ThemeMetrics::fieldRadius);
    }

private:
    void followTheme()
    {
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, ThemeColors::of(this).onTertiaryContainer);
        text_->setPalette(palette);
    }

    QLabel* text_;
};

QPushButton* actionButton(ButtonStyle style, const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    setButtonStyle(button, style);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard with the code; Tab still reaches the buttons.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

QString otpDevelopmentNoticeText(const AppTranslations& texts, const QString& code)
{
    if (code.isEmpty()) {
        return texts.t("auth.otp.dev_notice_unnamed",
            "Development OTP is active because the SMS gateway credentials are not "
            "configured. Use the development code set for this service.");
    }
    return texts
        .t("auth.otp.dev_notice",
            "Development OTP is active because the SMS gateway credentials are not configured. "
            "Use {code} to sign in.")
        .replace(QStringLiteral("{code}"), code);
}

OtpScreen::OtpScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, parent)
    , phone_(entry.location.query.value(QStringLiteral("phone")))
    , title_(new QLabel)
    , column_(new QWidget)
    , columnLayout_(new QVBoxLayout(column_))
    , summary_(new OtpSummaryCard)
    , noticeText_(new QLabel)
    , heading_(new QLabel)
    , boxes_(new OtpCodeBoxes)
    , error_(new QLabel)
    , verify_(actionButton(ButtonStyle::filled, QStringLiteral("otpVerifyButton")))
    , verifySpinner_(new ProgressSpinner(spinnerSize))
    , resend_(actionButton(ButtonStyle::outlined, QStringLiteral("otpResendButton")))
    , changeNumber_(actionButton(ButtonStyle::text, QStringLiteral("otpChangeNumberButton")))
{
    setObjectName(QStringLiteral("otpScreen"));
    noticeText_->setTextFormat(Qt::PlainText);
    notice_ = new DevelopmentNotice(noticeText_);

    auto* topBar = new TopBar;
    topBar->setFixedHeight(topBarHeight);
    auto* topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(20, 0, 20, 0);
    title_->setObjectName(QStringLiteral("pageTitle"));
    setTextStyle(title_, TextStyle::titleLarge);
    topRow->addWidget(title_);

    setTextStyle(heading_, TextStyle::titleMedium);
    error_->setObjectName(QStringLiteral("otpError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    setTextStyle(error_, TextStyle::bodyMedium, TextTone::error);

    auto* spinnerRow = new QHBoxLayout(verify_);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(verifySpinner_, 0, Qt::AlignCenter);
    verifySpinner_->hide();

    columnLayout_->setSpacing(0);
    columnLayout_->addWidget(summary_);
    columnLayout_->addSpacing(16);
    columnLayout_->addWidget(notice_);
    columnLayout_->addSpacing(28);
    columnLayout_->addWidget(heading_);
    columnLayout_->addSpacing(14);
    columnLayout_->addWidget(boxes_);
    columnLayout_->addSpacing(12);
    columnLayout_->addWidget(error_);
    columnLayout_->addSpacing(16);
    columnLayout_->addWidget(verify_);
    columnLayout_->addSpacing(12);
    columnLayout_->addWidget(resend_);
    columnLayout_->addSpacing(6);
    columnLayout_->addWidget(changeNumber_, 0, Qt::AlignHCenter);
    columnLayout_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(column_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    body()->addWidget(topBar);
    body()->addWidget(scroll, 1);

    connect(verify_, &QPushButton::clicked, this, &OtpScreen::verify);
    connect(boxes_->input(), &QLineEdit::returnPressed, this, &OtpScreen::verify);
    connect(resend_, &QPushButton::clicked, this, &OtpScreen::resend);
    connect(changeNumber_, &QPushButton::clicked, this, &OtpScreen::changeNumber);
    bind(authFlowProvider, [this](const AuthFlowState& next) {
        flow_ = next;
        render();
    });
    relayout();
}

OtpScreen::~OtpScreen() = default;

void OtpScreen::render()
{
    const AppTranslations texts = this->texts();
    title_->setText(texts.t("auth.otp.title", "Verify OTP"));
    heading_->setText(texts.t("auth.otp.enter_verification_code", "Enter verification code"));

    const std::optional<AppUser>& user = flow_.phoneCheckUser;
    OtpSummaryCard::Content summary;
    if (user) {
        summary.title = texts.t("auth.otp.welcome_back", "Welcome back, {name}")
                            .replace(QStringLiteral("{name}"), user->name);
        summary.number = user->mobileNumber;
        summary.roleLabel = RoleNavigation::roleLabel(texts, user->role);
    } else {
        summary.title = texts.t("auth.otp.sent", "OTP sent");
        summary.number = QStringLiteral("+91 ") + phone_;
    }
    summary.sentLine = flow_.otpMethod == AuthOtpMethod::backendWhatsapp
        ? texts.t("auth.otp.sent_whatsapp_to", "We sent a WhatsApp OTP to")
        : texts.t("auth.otp.sent_code_to", "We sent a 6 digit code to");
    summary_->setContent(summary);

    notice_->setVisible(flow_.developmentBypass);
    noticeText_->setText(otpDevelopmentNoticeText(texts,
        QString::fromUtf8(build_options::devOtpCode.data(), qsizetype(build_options::devOtpCode.size()))
            .trimmed()));

    error_->setText(translatedApiMessage(texts, flow_.errorMessage.value_or(QString())));
    error_->setVisible(flow_.errorMessage.has_value());

    const bool loading = flow_.isLoading;
    verify_->setEnabled(!loading);
    verify_->setText(loading ? QString() : texts.t("auth.otp.verify_continue", "Verify and Continue"));
    verifySpinner_->setVisible(loading);
    resend_->setEnabled(!loading);
    resend_->setText(texts.t("auth.otp.resend", "Resend OTP"));
    changeNumber_->setEnabled(!loading);
    changeNumber_->setText(texts.t("auth.otp.change_number", "Change number"));
}

void OtpScreen::relayout()
{
    // Wide: a centred column of at most 520 px; narrow: the full width.
    const bool wide = width() >= wideMinWidth;
    const int margin = wide ? 32 : 16;
    const int side = wide ? std::max(margin, (width() - wideMaxContentWidth) / 2) : margin;
    columnLayout_->setContentsMargins(side, margin, side, margin);
}

QWidget* OtpScreen::currentField() const
{
    return boxes_->input();
}

void OtpScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OtpScreen::keyPressEvent(QKeyEvent* event)
{
    // Keys that the focused control left alone: digits, erase and paste still
    // reach the code.
    if (boxes_->takeKeyPress(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OtpScreen::verify()
{
    const QString code = boxes_->code();
    if (code.size() != OtpCodeBoxes::length) {
        AppFeedback().showSnackBar(FeedbackKind::warning, t("auth.otp.enter_code", "Enter the 6 digit OTP."));
        return;
    }
    // A verification that ends after the screen was left does not navigate.
    run(
        container().read(authFlowProvider.notifier()).verifyOtp(code),
        [this](bool signedIn) {
            if (const std::optional<AppUser> user = container().read(authControllerProvider);
                signedIn && user) {
                router().go(roleStartRouteName(user->role));
            }
        },
        logFailure("Verifying the code"));
}

void OtpScreen::resend()
{
    boxes_->clear();
    boxes_->focusInput();
    run(
        container().read(authFlowProvider.notifier()).resendOtp(phone_), [](const auto&) {},
        logFailure("Resending the code"));
}

void OtpScreen::changeNumber()
{
    container().read(authFlowProvider.notifier()).reset();
    router().go(RouteNames::login);
}

} // namespace dovrenta

#include "moc_otp_screen.cpp"

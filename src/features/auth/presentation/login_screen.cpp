#include "features/auth/presentation/login_screen.h"

#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/theme/theme_colors.h"
#include "app/theme/theme_style.h"
#include "core/config/app_config.h"
#include "core/localization/app_localization_providers.h"
#include "core/state/providers.h"
#include "core/utils/format_error.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/auth/presentation/restaurant_id_input.h"
#include "features/splash/presentation/splash_screen.h"
#include "shared/widgets/developer_credit_link.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/language_picker_model.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/shell_services.h"
#include "shared/widgets/surface_card.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int heroRadius = 24;
constexpr int heroMarkSize = 54;
constexpr int mainSpinnerSize = 20;
constexpr int demoButtonMinWidth = 120;

const QString restaurantIdFailure = QStringLiteral("Restaurant ID is invalid or unavailable. Check it and try again.");
const QString restaurantAccessFailure =
    QStringLiteral("Restaurant access is unavailable. Verify again or contact your administrator.");
const QString demoFailure = QStringLiteral("Demo is unavailable. Please retry.");
const QString demoSignInFailure = QStringLiteral("Could not sign in to this demo role. Please retry.");

// The brand's gradient in a rounded card, under the mark, the product name and
// the subtitle.
class HeroCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), heroRadius, heroRadius);
        painter.fillPath(shape, brandGradient(rect()));
    }
};

// A line edit with a fixed text in front of what is typed, inside the field.
class PrefixedLineEdit final : public QLineEdit {
public:
    explicit PrefixedLineEdit(const QString& prefix)
        : prefix_(new QLabel(prefix, this))
    {
        setTextStyle(prefix_, TextStyle::bodyMedium, TextTone::variant);
        prefix_->setAttribute(Qt::WA_TransparentForMouseEvents);
        prefix_->adjustSize();
        setTextMargins(prefix_->width(), 0, 0, 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        // After the theme's field border and padding (1 + 14 px, or 2 + 13 px with the focus).
        prefix_->move(15, (height() - prefix_->height()) / 2);
    }

private:
    QLabel* prefix_;
};

QLabel* label(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* text = new QLabel;
    text->setWordWrap(true);
    setTextStyle(text, style, tone);
    return text;
}

QPushButton* textButton(const QString& text)
{
    auto* button = new QPushButton(text);
    setButtonStyle(button, ButtonStyle::text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Buttons of equal width, as many to a row as fit their widest label, in as many rows as needed.
class WrappingButtonRow final : public QWidget {
public:
    explicit WrappingButtonRow(QWidget* parent = nullptr)
        : QWidget(parent)
        , grid_(new QGridLayout(this))
    {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(ThemeMetrics::spacing);
    }

    void setButtons(const QList<QPushButton*>& buttons)
    {
        qDeleteAll(buttons_);
        buttons_ = buttons;
        columns_ = 0;
        reflow();
    }
    const QList<QPushButton*>& buttons() const { return buttons_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reflow();
    }

private:
    void reflow()
    {
        int cell = demoButtonMinWidth;
        for (const QPushButton* button : buttons_) {
            cell = std::max(cell, button->sizeHint().width());
        }
        const int fitting = std::max(1, (width() + grid_->spacing()) / (cell + grid_->spacing()));
        const int columns = std::clamp(fitting, 1, std::max(1, static_cast<int>(buttons_.size())));
        if (columns == columns_) {
            return;
        }
        columns_ = columns;
        while (QLayoutItem* item = grid_->takeAt(0)) {
            delete item;
        }
        for (int index = 0; index < buttons_.size(); ++index) {
            grid_->addWidget(buttons_[index], index / columns, index % columns);
        }
        for (int column = 0; column < grid_->columnCount(); ++column) {
            grid_->setColumnStretch(column, column < columns ? 1 : 0);
        }
    }

    QGridLayout* grid_;
    QList<QPushButton*> buttons_;
    int columns_ = 0;
};

LoginScreen::LoginScreen(ShellServices& shell, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    // The column takes the width up to its maximum, centred; what is left of the height stays below it.
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* centring = new QHBoxLayout;
    rows->addLayout(centring);
    rows->addStretch(1);
    column_ = new QWidget;
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(column_);
    column->setSpacing(2 * ThemeMetrics::spacing);
    column->addWidget(buildHero());
    column->addWidget(buildSignInCard());
    credit_ = new DeveloperCreditLink(shell_.texts());
    column->addWidget(credit_, 0, Qt::AlignHCenter);
    languageSelector_ = new AppLanguageSelector({.compact = true, .centered = true}, [this] { return languagePickerModel(shell_.container()); });
    column->addWidget(languageSelector_);
    centring->addStretch(0);
    centring->addWidget(column_, 1);
    centring->addStretch(0);
    scroll->setWidget(page);

    setTabOrder(restaurantId_->box(RestaurantIdInput::length - 1), mobile_);
    setTabOrder(mobile_, mainButton_);

    auto* scope = new ConsumerScope(shell_.container(), this);
    tenant_ = scope->watch(tenantControllerProvider, [this](const TenantState& next) {
        tenant_ = next;
        render();
    });
    flow_ = scope->watch(authFlowProvider, [this](const AuthFlowState& next) {
        flow_ = next;
        render();
    });
    // The selector follows the chosen language and the service's list of languages.
    const auto refreshSelector = [this](const auto&) { languageSelector_->refresh(); };
    scope->watch(selectedLocaleCodeProvider, refreshSelector);
    scope->watch(availableAppLanguagesProvider, refreshSelector);
    connect(&shell_, &ShellServices::changed, this, &LoginScreen::retranslate);

    retranslate();
    updateLayout();
}

QWidget* LoginScreen::buildHero()
{
    auto* hero = new HeroCard;
    hero->setObjectName(QStringLiteral("loginHero"));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(ThemeMetrics::spacing);
    column->addWidget(new DovrentaMark(heroMarkSize));
    column->addSpacing(4);
    auto* name = new QLabel(QStringLiteral("Dovrenta"));
    name->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 24px; font-weight: 900; background: transparent; }"));
    column->addWidget(name);
    heroSubtitle_ = new QLabel;
    heroSubtitle_->setWordWrap(true);
    heroSubtitle_->setStyleSheet(
        QStringLiteral("QLabel { color: rgba(255, 255, 255, 84%); font-size: 14px; background: transparent; }"));
    column->addWidget(heroSubtitle_);
    return hero;
}

QWidget* LoginScreen::buildSignInCard()
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("loginCard"));
    QVBoxLayout* content = card->contentLayout();
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(2 * ThemeMetrics::spacing);
    title_ = label(TextStyle::titleLarge);
    content->addWidget(title_);

    // Without a restaurant: the ID boxes, "Demo" and "Register".
    restaurantEntry_ = new QWidget;
    auto* entry = new QVBoxLayout(restaurantEntry_);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(4);
    restaurantId_ = new RestaurantIdInput;
    connect(restaurantId_, &RestaurantIdInput::submitted, this, &LoginScreen::runMainAction);
    entry->addWidget(restaurantId_);
    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    demo_ = textButton(QStringLiteral("Demo"));
    demo_->setObjectName(QStringLiteral("loginDemo"));
    connect(demo_, &QPushButton::clicked, this, [this] { activateDemo(); });
    auto* registration = textButton(QStringLiteral("Register"));
    registration->setObjectName(QStringLiteral("loginRegister"));
    // Whether a browser opened is not checked: there is nothing to do about it here.
    connect(registration, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(registrationPage()); });
    links->addWidget(demo_);
    links->addWidget(registration);
    links->addStretch(1);
    entry->addLayout(links);
    content->addWidget(restaurantEntry_);

    // With a restaurant: its name, "Change restaurant" and the error line.
    restaurantChosen_ = new QWidget;
    auto* chosen = new QVBoxLayout(restaurantChosen_);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->setSpacing(4);
    restaurantName_ = label(TextStyle::titleMedium);
    restaurantName_->setObjectName(QStringLiteral("restaurantName"));
    chosen->addWidget(restaurantName_);
    auto* change = textButton(QStringLiteral("Change restaurant"));
    change->setObjectName(QStringLiteral("loginChangeRestaurant"));
    connect(change, &QPushButton::clicked, this, [this] { changeRestaurant(); });
    chosen->addWidget(change, 0, Qt::AlignLeft);
    restaurantErrorLabel_ = label(TextStyle::bodyMedium, TextTone::error);
    restaurantErrorLabel_->setObjectName(QStringLiteral("restaurantError"));
    chosen->addWidget(restaurantErrorLabel_);
    content->addWidget(restaurantChosen_);

    // The mobile number and the main button, or the demo's roles.
    mobileBlock_ = buildMobileField();
    content->addWidget(mobileBlock_);

    demoBlock_ = new QWidget;
    auto* demo = new QVBoxLayout(demoBlock_);
    demo->setContentsMargins(0, 0, 0, 0);
    demo->setSpacing(12);
    auto* demoLine = label(TextStyle::bodyMedium, TextTone::variant);
    demoLine->setText(QStringLiteral("Read-only demo. Choose a role to explore this restaurant."));
    demo->addWidget(demoLine);
    demoRoles_ = new WrappingButtonRow;
    demoRoles_->setObjectName(QStringLiteral("demoRoles"));
    demo->addWidget(demoRoles_);
    content->addWidget(demoBlock_);
    return card;
}

QWidget* LoginScreen::buildMobileField()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    mobileLabel_ = label(TextStyle::labelLarge);
    column->addWidget(mobileLabel_);

    mobile_ = new PrefixedLineEdit(QStringLiteral("+91 "));
    mobile_->setObjectName(QStringLiteral("phone-number"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(mobile_, &QLineEdit::returnPressed, this, [this] {
        if (!flow_.isLoading && !busy_) {
            runMainAction();
        }
    });
    column->addWidget(mobile_);

    mobileHelper_ = label(TextStyle::bodySmall, TextTone::variant);
    column->addWidget(mobileHelper_);
    flowError_ = label(TextStyle::bodyMedium, TextTone::error);
    flowError_->setObjectName(QStringLiteral("loginFlowError"));
    column->addWidget(flowError_);
    column->addSpacing(4);

    mainButton_ = new QPushButton;
    mainButton_->setObjectName(QStringLiteral("loginMainButton"));
    setButtonStyle(mainButton_, ButtonStyle::filled);
    mainButton_->setCursor(Qt::PointingHandCursor);
    connect(mainButton_, &QPushButton::clicked, this, &LoginScreen::runMainAction);
    auto* ring = new QHBoxLayout(mainButton_);
    ring->setContentsMargins(0, 0, 0, 0);
    mainSpinner_ = new ProgressSpinner(mainSpinnerSize);
    mainSpinner_->setObjectName(QStringLiteral("loginMainProgress"));
    ring->addWidget(mainSpinner_, 0, Qt::AlignCenter);
    column->addWidget(mainButton_);
    return block;
}

QString LoginScreen::demoRoleLabel(const QString& roleSlug)
{
    QStringList parts = roleSlug.split(u'_');
    for (QString& part : parts) {
        if (!part.isEmpty()) {
            part[0] = part[0].toUpper();
        }
    }
    return parts.join(u' ');
}

QUrl LoginScreen::registrationPage()
{
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(AppConfig::serviceDomain());
    page.setPath(QStringLiteral("/register"));
    return page;
}

void LoginScreen::runMainAction()
{
    if (busy_ || flow_.isLoading) {
        return;
    }
    if (tenant_) {
        continueWithMobile();
    } else {
        verifyRestaurant();
    }
}

QCoro::Task<> LoginScreen::runBusy(std::function<QCoro::Task<>()> operation, QString failureMessage)
{
    QPointer<LoginScreen> self(this);
    busy_ = true;
    setRestaurantError(std::nullopt);
    try {
        auto running = operation();
        co_await std::move(running);
    } catch (...) {
        if (self) {
            setRestaurantError(failureMessage);
        }
    }
    if (self) {
        busy_ = false;
        render();
    }
}

QCoro::Task<> LoginScreen::verifyRestaurant()
{
    const QString restaurantId = restaurantId_->text();
    return runBusy(
        [this, restaurantId] {
            return shell_.container().read(tenantControllerProvider.notifier()).resolve(restaurantId);
        },
        restaurantIdFailure);
}

QCoro::Task<> LoginScreen::activateDemo()
{
    return runBusy(
        [this] {
            return shell_.container().read(tenantControllerProvider.notifier()).resolve(
                QString::fromLatin1(demoRestaurantId));
        },
        demoFailure);
}

QCoro::Task<> LoginScreen::signInDemo(QString roleSlug)
{
    return runBusy(
        [this, roleSlug] { return shell_.container().read(authControllerProvider.notifier()).loginDemo(roleSlug); },
        demoSignInFailure);
}

QCoro::Task<> LoginScreen::continueWithMobile()
{
    QPointer<LoginScreen> self(this);
    ProviderContainer& container = shell_.container();
    try {
        auto refreshing = container.read(tenantControllerProvider.notifier()).refresh();
        co_await std::move(refreshing);
    } catch (...) {
        if (self) {
            setRestaurantError(restaurantAccessFailure);
        }
        co_return;
    }
    if (!self || !container.read(tenantControllerProvider)) {
        co_return;
    }
    const QString typed = mobile_->text().trimmed();
    std::optional<AppUser> user;
    try {
        auto starting = container.read(authFlowProvider.notifier()).startLogin(typed);
        user = co_await std::move(starting);
    } catch (...) {
        // The flow reports its failures in its own state.
        qWarning().noquote() << "Sign-in start failed:" << describeException(std::current_exception());
    }
    if (user && self) {
        shell_.router().go(RouteNames::otp, {}, {{QStringLiteral("phone"), typed}});
    }
}

QCoro::Task<> LoginScreen::changeRestaurant()
{
    QPointer<LoginScreen> self(this);
    try {
        auto changing = shell_.container().read(tenantControllerProvider.notifier()).changeRestaurant();
        co_await std::move(changing);
    } catch (const FormatError& refusal) {
        if (self) {
            setRestaurantError(refusal.message());
        }
        co_return;
    } catch (...) {
        qWarning().noquote() << "Change of restaurant failed:" << describeException(std::current_exception());
        co_return;
    }
    if (self) {
        mobile_->clear();
        setRestaurantError(std::nullopt);
    }
}

void LoginScreen::setRestaurantError(const std::optional<QString>& error)
{
    restaurantError_ = error;
    render();
}

void LoginScreen::render()
{
    const bool hasTenant = tenant_.has_value();
    const bool isDemo = hasTenant && tenant_->isDemo();
    const bool working = busy_ || flow_.isLoading;
    const AppTranslations texts = shell_.texts();

    restaurantEntry_->setVisible(!hasTenant);
    restaurantId_->setInputEnabled(!busy_);
    restaurantId_->setErrorText(restaurantError_);
    demo_->setEnabled(!busy_);

    restaurantChosen_->setVisible(hasTenant);
    restaurantName_->setText(hasTenant ? tenant_->name() : QString());
    restaurantErrorLabel_->setText(restaurantError_.value_or(QString()));
    restaurantErrorLabel_->setVisible(restaurantError_.has_value());

    mobileBlock_->setVisible(!isDemo);
    mobile_->setEnabled(hasTenant && !busy_);
    flowError_->setText(flow_.errorMessage.value_or(QString()));
    flowError_->setVisible(flow_.errorMessage.has_value());
    mainButton_->setEnabled(!working);
    mainButton_->setText(working ? QString()
                         : hasTenant ? texts.t(QStringLiteral("auth.login.continue"), QStringLiteral("Continue"))
                                     : QStringLiteral("Verify restaurant"));
    mainButton_->setAccessibleName(hasTenant ? texts.t(QStringLiteral("auth.login.continue"), QStringLiteral("Continue"))
                                             : QStringLiteral("Verify restaurant"));
    mainSpinner_->setColor(ThemeColors::of(this).onPrimary);
    mainSpinner_->setVisible(working);

    demoBlock_->setVisible(isDemo);
    const QStringList roles = isDemo ? tenant_->demoRoles() : QStringList();
    if (roles != shownDemoRoles_) {
        shownDemoRoles_ = roles;
        QList<QPushButton*> buttons;
        for (const QString& slug : roles) {
            auto* button = new QPushButton(demoRoleLabel(slug));
            setButtonStyle(button, ButtonStyle::filled);
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [this, slug] { signInDemo(slug); });
            buttons.append(button);
        }
        demoRoles_->setButtons(buttons);
    }
    for (QPushButton* button : demoRoles_->buttons()) {
        button->setEnabled(!busy_);
    }
}

void LoginScreen::retranslate()
{
    const AppTranslations texts = shell_.texts();
    title_->setText(texts.t(QStringLiteral("auth.login.title"), QStringLiteral("Sign in with OTP")));
    heroSubtitle_->setText(texts.t(QStringLiteral("app.hero.restaurant_subtitle"),
                                   QStringLiteral("Restaurant billing, kitchen workflows and delivery, in one workspace.")));
    mobileLabel_->setText(texts.t(QStringLiteral("auth.login.mobile_label"), QStringLiteral("Mobile number")));
    mobile_->setAccessibleName(mobileLabel_->text());
    mobileHelper_->setText(
        texts.t(QStringLiteral("auth.login.mobile_helper"), QStringLiteral("Enter number without country code.")));
    credit_->retranslate(texts);
    languageSelector_->refresh();
    render();
}

void LoginScreen::updateLayout()
{
    wide_ = width() >= wideMinWidth;
    column_->setMaximumWidth(wide_ ? contentMaxWidth : QWIDGETSIZE_MAX);
    column_->layout()->setContentsMargins(16, wide_ ? 32 : 20, 16, wide_ ? 32 : 20);
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

} // namespace dovrenta

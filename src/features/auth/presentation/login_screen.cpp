/*
 * Draws the sign-in screen and turns its buttons and fields into calls on the tenant, sign-in flow
 * and session controllers. Controller state comes back through the two bindings set in the
 * constructor, is copied into tenant_ and flow_, and render() redraws the widgets from those
 * copies, the busy state and the stored restaurant error. Actions therefore do not switch the
 * visible step themselves. The builders must run before the bindings and retranslate(), because
 * render() uses the widgets without null checks. Error texts are kept as functions, so a redraw
 * words them in the current language.
 */
#include "features/auth/presentation/login_screen.h"

#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/api/http_client.h"
#include "core/config/app_config.h"
#include "core/database/local_database_provider.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_localization_providers.h"
#include "core/offline/offline_queue_providers.h"
#include "core/state/providers.h"
#include "core/storage/secure_store.h"
#include "core/utils/format_error.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/auth/presentation/restaurant_id_input.h"
#include "features/splash/presentation/splash_screen.h"
#include "shared/router/app_router.h"
#include "shared/router/app_routes.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/developer_credit_link.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/language_picker_model.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/queued_writes_texts.h"
#include "shared/widgets/shell_services.h"
#include "shared/widgets/surface_card.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int heroRadius = 24;
constexpr int heroMarkSize = 54;
constexpr int mainSpinnerSize = 20;
// Floor for the cell width in WrappingButtonRow; one wider label raises the cell for the whole
// row.
constexpr int demoButtonMinWidth = 120;

// Whether the operation failed before any answer of the service arrived.
// What a restaurant step says of its failure: the refused certificate and the
// keyring's refusal as they are, a failure without an answer as `unreachable`
// (when the step has such a text), anything else as `failure`.
QString restaurantFailureText(const std::exception_ptr& error, const AppTranslations& texts,
    const QString& failure, const std::optional<QString>& unreachable)
{
    // The stored failure is thrown again so that it can be sorted by type. `error` must hold an
    // exception, as rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const HttpTransportError& refused) {
        // Tested before the missing answer, so a refused certificate is named as such even when
        // the step has an `unreachable` text.
        if (refused.kind() == HttpFailureKind::badCertificate) {
            return translatedApiMessage(texts, api_messages::serviceNotVerified());
        }
        // A cancelled request is not taken for a lost connection; it falls through to `failure`.
        if (unreachable && !refused.response() && refused.kind() != HttpFailureKind::cancelled) {
            return *unreachable;
        }
    } catch (const AppApiException& refused) {
        if (refused.peerUntrusted()) {
            return translatedApiMessage(texts, refused.message());
        }
    } catch (const SecureStorageError& refused) {
        return translatedApiMessage(texts, refused.message());
    } catch (...) { }
    // Also reached by a transport error that does carry a response, by other API errors and by
    // unknown exception types.
    return failure;
}

// The brand's gradient in a rounded card, under the mark, the product name and
// the subtitle.
class HeroCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The corners outside the rounded shape stay unpainted, so the background behind the card
    // shows there.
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
    // The prefix is a child label, not part of the content, so text() returns just what was typed.
    // The style is set before adjustSize(), since the label's width depends on its font and
    // becomes the left text margin. Mouse events pass through the label, so a click on it lands in
    // the field.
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

// Made without a parent; the layout it is added to gives it one. The text stays empty until
// retranslate() or render() fills it.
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

    // Takes over the buttons and deletes those of the previous call, so pointers from an earlier
    // buttons() must not be used afterwards. Setting columns_ to 0, a count that reflow() cannot
    // compute, forces a new arrangement even when the number of columns stays the same.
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
        // One spacing is added to the width because the last column has none after it. With a
        // spacing of 8, cells of 120 and a width of 400 this gives 408 / 128, so 3 columns. The
        // result stays between 1 and the number of buttons, and is 1 for an empty row.
        const int fitting = std::max(1, (width() + grid_->spacing()) / (cell + grid_->spacing()));
        const int columns = std::clamp(fitting, 1, std::max(1, static_cast<int>(buttons_.size())));
        // Most steps of a window resize keep the column count and end here without touching the
        // grid.
        if (columns == columns_) {
            return;
        }
        columns_ = columns;
        // Deleting a layout item leaves its button alive, so the same buttons can be placed again
        // below.
        while (QLayoutItem* item = grid_->takeAt(0)) {
            delete item;
        }
        for (int index = 0; index < buttons_.size(); ++index) {
            grid_->addWidget(buttons_[index], index / columns, index % columns);
        }
        // The grid does not forget columns of an earlier, wider arrangement. After going from 4
        // columns to 2, the last two get stretch 0 and the first two share the width equally.
        for (int column = 0; column < grid_->columnCount(); ++column) {
            grid_->setColumnStretch(column, column < columns ? 1 : 0);
        }
    }

    QGridLayout* grid_;
    // Owned by this widget; setButtons() deletes the old list when a new one arrives.
    QList<QPushButton*> buttons_;
    int columns_ = 0;
};

LoginScreen::LoginScreen(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's size; without it the stretches around the column would
    // have no spare room to centre it in.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->addWidget(scroll);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    // The column takes the width up to its maximum, centred both ways in a large window.
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* centring = new QHBoxLayout;
    rows->addStretch(1);
    rows->addLayout(centring);
    rows->addStretch(1);
    column_ = new QWidget;
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(column_);
    column->setSpacing(2 * ThemeMetrics::spacing);
    column->addWidget(buildHero());
    column->addWidget(buildSignInCard());
    credit_ = new DeveloperCreditLink(texts());
    column->addWidget(credit_, 0, Qt::AlignHCenter);
    languageSelector_ = new AppLanguageSelector(container().read(dialogsProvider),
        { .compact = true, .centered = true }, [this] { return languagePickerModel(container()); });
    column->addWidget(languageSelector_);
    centring->addStretch(0);
    centring->addWidget(column_, 1);
    centring->addStretch(0);
    scroll->setWidget(page);

    // Reading order: the restaurant, the mobile number and the main button; the footer follows.
    const QList<QWidget*> readingOrder { restaurantId_->box(RestaurantIdInput::length - 1), demo_,
        registration_, changeRestaurant_, mobile_, mainButton_ };
    // Links neighbours pairwise, which needs them in one window, hence after the page was put into
    // the scroll area. Hidden or disabled widgets stay in the chain and Tab passes over them, so
    // one order serves all steps.
    for (qsizetype index = 1; index < readingOrder.size(); ++index) {
        setTabOrder(readingOrder[index - 1], readingOrder[index]);
    }

    bind(tenantControllerProvider, [this](const TenantState& next) {
        // Compared before tenant_ is overwritten. Choosing or leaving a restaurant moves the focus
        // to the new step's field, while an update of the same restaurant leaves the focus where
        // the user has it. The focus moves after render(), as the field must first be shown and
        // enabled.
        const bool stepChanged = next.has_value() != tenant_.has_value();
        tenant_ = next;
        render();
        if (stepChanged) {
            focusCurrentField();
        }
    });
    bind(authFlowProvider, [this](const AuthFlowState& next) {
        flow_ = next;
        render();
    });
    // Fields are disabled while busy and lose the focus by it. When the work ends, render()
    // enables them again, and then the focus can return.
    connect(this, &AppScreen::busyChanged, this, [this](bool busy) {
        render();
        if (!busy) {
            focusCurrentField();
        }
    });
    // The selector follows the chosen language and the service's list of languages.
    languageSelector_->followLanguages(container());

    // Fills in the texts that the builders left empty and draws the first state through render().
    // The layout call then sets the margins and maximum width without waiting for a resize.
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
    name->setTextFormat(Qt::PlainText);
    // The two texts on the gradient carry their own colour and size instead of a TextStyle, so
    // changes to the theme's text styles do not reach them.
    name->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 24px; font-weight: 900; background: transparent; }"));
    column->addWidget(name);
    heroSubtitle_ = new QLabel;
    heroSubtitle_->setTextFormat(Qt::PlainText);
    heroSubtitle_->setWordWrap(true);
    heroSubtitle_->setStyleSheet(QStringLiteral(
        "QLabel { color: rgba(255, 255, 255, 84%); font-size: 14px; background: transparent; }"));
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
    // Submitting the ID does the same as pressing the main button, so both entries share the
    // checks in runMainAction().
    connect(restaurantId_, &RestaurantIdInput::submitted, this, &LoginScreen::runMainAction);
    entry->addWidget(restaurantId_);
    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    demo_ = textButton(QString());
    demo_->setObjectName(QStringLiteral("loginDemo"));
    // The demo goes through the same resolve() as a typed ID, just with a fixed one. No
    // unreachable text is given, so a lost connection also reads as "Demo is unavailable".
    connect(demo_, &QPushButton::clicked, this, [this] {
        runRestaurantOperation(container()
                                   .read(tenantControllerProvider.notifier())
                                   .resolve(QString::fromLatin1(demoRestaurantId)),
            [this] { return t("auth.demo.unavailable", "Demo is unavailable. Please retry."); });
    });
    registration_ = textButton(QString());
    registration_->setObjectName(QStringLiteral("loginRegister"));
    // Whether a browser opened is not checked: there is nothing to do about it here.
    connect(
        registration_, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(registrationPage()); });
    links->addWidget(demo_);
    links->addWidget(registration_);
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
    changeRestaurant_ = textButton(QString());
    changeRestaurant_->setObjectName(QStringLiteral("loginChangeRestaurant"));
    connect(changeRestaurant_, &QPushButton::clicked, this, &LoginScreen::changeRestaurant);
    chosen->addWidget(changeRestaurant_, 0, Qt::AlignLeft);
    restaurantErrorLabel_ = label(TextStyle::bodyMedium, TextTone::error);
    restaurantErrorLabel_->setObjectName(QStringLiteral("restaurantError"));
    chosen->addWidget(restaurantErrorLabel_);
    content->addWidget(restaurantChosen_);

    // The mobile number and the main button, or the demo's roles.
    mobileBlock_ = buildMobileField();
    // This block and the demo block below share one place in the card; render() shows one of them
    // at a time.
    content->addWidget(mobileBlock_);

    demoBlock_ = new QWidget;
    auto* demo = new QVBoxLayout(demoBlock_);
    demo->setContentsMargins(0, 0, 0, 0);
    demo->setSpacing(12);
    demoLine_ = label(TextStyle::bodyMedium, TextTone::variant);
    demo->addWidget(demoLine_);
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

    // The country code is display only: the sign-in call and the code page both receive the number
    // without it.
    mobile_ = new PrefixedLineEdit(QStringLiteral("+91 "));
    mobile_->setObjectName(QStringLiteral("phone-number"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(mobile_, &QLineEdit::returnPressed, this, &LoginScreen::runMainAction);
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
    // A layout inside the button centres the spinner over it. The button's own text is not part of
    // this layout, so render() empties it while the spinner shows.
    auto* ring = new QHBoxLayout(mainButton_);
    ring->setContentsMargins(0, 0, 0, 0);
    mainSpinner_ = new ProgressSpinner(mainSpinnerSize);
    mainSpinner_->setObjectName(QStringLiteral("loginMainProgress"));
    ring->addWidget(mainSpinner_, 0, Qt::AlignCenter);
    column->addWidget(mainButton_);
    return block;
}

// A demo restaurant without roles has no role button to focus, so "Change restaurant" takes its
// place.
QWidget* LoginScreen::currentField() const
{
    if (!tenant_) {
        return restaurantId_->firstOpenBox();
    }
    if (tenant_->isDemo()) {
        return demoRoles_->buttons().value(0, changeRestaurant_);
    }
    return mobile_;
}

// Empty parts are kept and skipped, because they have no first character to change: "a__b" becomes
// "A  B" with two spaces, and an empty slug stays empty.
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
    // The leading slash is required: a URL with a host and a relative path is not valid.
    page.setPath(QStringLiteral("/register"));
    return page;
}

// One entry for the button, Return in the number field and a submitted restaurant ID. Disabling
// the button does not cover the other two: the number field stays enabled while the flow is
// loading, so the check here is what stops a second start by Return.
void LoginScreen::runMainAction()
{
    if (isBusy() || flow_.isLoading) {
        return;
    }
    if (tenant_) {
        continueWithMobile();
    } else {
        const QString restaurantId = restaurantId_->text();
        // Without an answer nothing is known of the ID: the user is told so, not that the ID is wrong.
        runRestaurantOperation(
            container().read(tenantControllerProvider.notifier()).resolve(restaurantId),
            [this] {
                return t("auth.restaurant.invalid",
                    "Restaurant ID is invalid or unavailable. Check it and try again.");
            },
            [this] {
                return t("auth.login.service_unreachable",
                    "Cannot reach the Dovrenta service. Check the internet connection and try again.");
            });
    }
}

// Clears the previous error, then runs the operation as busy. Success needs no handler, since a
// new restaurant arrives through the tenant binding. On failure the exception itself is kept in
// the error function, so the failure is sorted and worded again at each redraw. An empty
// `unreachableMessage` means that a missing answer reads as `failureMessage`.
void LoginScreen::runRestaurantOperation(
    QCoro::Task<> operation, ErrorText failureMessage, ErrorText unreachableMessage)
{
    setRestaurantError({});
    runBusy(
        std::move(operation), [] {},
        [this, failureMessage, unreachableMessage](std::exception_ptr error) {
            setRestaurantError([this, error, failureMessage, unreachableMessage] {
                return restaurantFailureText(error, texts(), failureMessage(),
                    unreachableMessage ? std::optional(unreachableMessage()) : std::nullopt);
            });
        });
}

void LoginScreen::signInDemo(const QString& roleSlug)
{
    runRestaurantOperation(container().read(authControllerProvider.notifier()).loginDemo(roleSlug), [this] {
        return t("auth.demo.sign_in_failed", "Could not sign in to this demo role. Please retry.");
    });
}

// Refreshes the restaurant first and starts the sign-in only if that succeeds. All failures of the
// refresh show the same text, whatever their cause.
void LoginScreen::continueWithMobile()
{
    run(
        container().read(tenantControllerProvider.notifier()).refresh(), [this] { startSignIn(); },
        [this](std::exception_ptr) {
            setRestaurantError([this] {
                return t("auth.restaurant.access_unavailable",
                    "Restaurant access is unavailable. Verify again or contact your administrator.");
            });
        });
}

void LoginScreen::startSignIn()
{
    // Read afresh from the provider after the refresh; without a restaurant there is nothing to
    // sign in to.
    if (!container().read(tenantControllerProvider)) {
        return;
    }
    // The flow reports its failures in its own state.
    const QString typed = mobile_->text().trimmed();
    // `typed` is captured, so the code page gets the number that the flow was started with, even
    // if the field is edited meanwhile. Without a user the screen stays, and the flow's error
    // message appears under the field through the flow binding.
    run(
        container().read(authFlowProvider.notifier()).startLogin(typed),
        [this, typed](const std::optional<AppUser>& user) {
            if (user) {
                router().go(RouteNames::otp, {}, { { QStringLiteral("phone"), typed } });
            }
        },
        logFailure("Sign-in start"));
}

// Looks at the queued writes before letting go of the restaurant. Writes that can still be sent
// come first and block the change, even if refused ones are queued too. If only refused writes
// remain, the user is asked; with none, the change goes ahead at once.
void LoginScreen::changeRestaurant()
{
    run(
        readRestaurantChangeHold(
            container().read(offlineQueueRepositoryProvider), container().read(localDatabaseProvider)),
        [this](const RestaurantChangeHold& hold) {
            if (!hold.sendable.isEmpty()) {
                // The members are copied into the function, because the text is built later and
                // again on each redraw, when `hold` is gone.
                setRestaurantError([this, members = hold.sendable] {
                    return t(
                        "tenant.change.waiting", "Changes of {members} go out at their next sign-in here.")
                        .replace(QStringLiteral("{members}"), membersWithCounts(members, texts()));
                });
            } else if (hold.onlyRefused()) {
                offerDiscardThenChange(hold.refused);
            } else {
                forgetRestaurant();
            }
        },
        logFailure("Change of restaurant"));
}

// The IDs are fixed when the question is asked, so a confirmation discards the writes it listed
// and not ones queued meanwhile. The restaurant is forgotten after the discard has succeeded; if
// it fails, the failure is logged and the restaurant stays. Declining changes nothing.
void LoginScreen::offerDiscardThenChange(const QList<QueuedWrite>& refused)
{
    ConfirmationTexts question = discardConfirmation(refused, texts());
    question.confirmLabel = t("tenant.change.discard", "Discard and change");
    run(
        dialogs().confirm(this, std::move(question)),
        [this, ids = idsOf(refused)](bool confirmed) {
            if (confirmed) {
                run(
                    container().read(offlineQueueRepositoryProvider)->discard(ids),
                    [this] { forgetRestaurant(); }, logFailure("Discarding refused changes"));
            }
        },
        logFailure("Change of restaurant"));
}

// On success the number typed for the old restaurant and the error line are cleared; the step
// itself changes through the tenant binding. A FormatError's message is shown to the user as it is
// and does not change with the language. Other failures are just logged.
void LoginScreen::forgetRestaurant()
{
    run(
        container().read(tenantControllerProvider.notifier()).changeRestaurant(),
        [this] {
            mobile_->clear();
            setRestaurantError({});
        },
        [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const FormatError& refusal) {
                setRestaurantError([message = refusal.message()] { return message; });
            } catch (...) {
                logFailure("Change of restaurant")(error);
            }
        });
}

// Stores the function, not its text; render() calls it. An empty function hides the error line.
void LoginScreen::setRestaurantError(ErrorText error)
{
    restaurantError_ = std::move(error);
    render();
}

// Sets the state-dependent parts of the screen from tenant_, flow_, restaurantError_ and isBusy().
// It may run at any time and any number of times, so it must not start work or depend on what was
// drawn before, apart from shownDemoRoles_.
void LoginScreen::render()
{
    const bool hasTenant = tenant_.has_value();
    const bool isDemo = hasTenant && tenant_->isDemo();
    const bool busy = isBusy();
    // Busy locks the inputs and the demo buttons as well; a loading flow alone locks the main
    // button and shows the spinner.
    const bool working = busy || flow_.isLoading;
    const QString continueText = t("auth.login.continue", "Continue");

    restaurantEntry_->setVisible(!hasTenant);
    restaurantId_->setInputEnabled(!busy);
    const std::optional<QString> restaurantError
        = restaurantError_ ? std::optional(restaurantError_()) : std::nullopt;
    // The same text goes to the ID boxes and to the line under the restaurant's name. Their two
    // containers are shown in turn, so the user sees it once.
    restaurantId_->setErrorText(restaurantError);
    demo_->setEnabled(!busy);

    restaurantChosen_->setVisible(hasTenant);
    showRecordText(restaurantName_, hasTenant ? tenant_->name() : QString());
    restaurantErrorLabel_->setText(restaurantError.value_or(QString()));
    restaurantErrorLabel_->setVisible(restaurantError.has_value());

    // Shown without a restaurant too, because the block holds the main button that verifies the
    // ID; the number field itself is disabled until then.
    mobileBlock_->setVisible(!isDemo);
    mobile_->setEnabled(hasTenant && !busy);
    flowError_->setText(translatedApiMessage(texts(), flow_.errorMessage.value_or(QString())));
    flowError_->setVisible(flow_.errorMessage.has_value());
    mainButton_->setEnabled(!working);
    const QString mainText = hasTenant ? continueText : t("auth.restaurant.verify", "Verify restaurant");
    mainButton_->setText(working ? QString() : mainText);
    // Keeps a name for screen readers while the visible text is empty under the spinner.
    mainButton_->setAccessibleName(mainText);
    mainSpinner_->setColor(ThemeColors::of(this).onPrimary);
    mainSpinner_->setVisible(working);

    demoBlock_->setVisible(isDemo);
    const QStringList roles = isDemo ? tenant_->demoRoles() : QStringList();
    // Rebuilding just on a changed list matters for more than speed. A click on a role calls
    // signInDemo(), which redraws through setRestaurantError() while the click is still being
    // handled; a rebuild there would delete the clicked button.
    if (roles != shownDemoRoles_) {
        shownDemoRoles_ = roles;
        QList<QPushButton*> buttons;
        for (const QString& slug : roles) {
            // The slug forms the translation key, with the readable label as fallback:
            // "table_runner" looks up "role.table_runner" and falls back to "Table Runner".
            auto* button = new QPushButton(texts().t(u"role." + slug, demoRoleLabel(slug)));
            setButtonStyle(button, ButtonStyle::filled);
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [this, slug] { signInDemo(slug); });
            buttons.append(button);
        }
        demoRoles_->setButtons(buttons);
    }
    // Runs after a possible rebuild, so new buttons get the right state as well.
    for (QPushButton* button : demoRoles_->buttons()) {
        button->setEnabled(!busy);
    }
}

// Sets the texts that depend on the language alone; those that also depend on the state are worded
// in render(), which therefore comes last.
void LoginScreen::retranslate()
{
    title_->setText(t("auth.login.title", "Sign in with OTP"));
    heroSubtitle_->setText(t("app.hero.restaurant_subtitle",
        "Restaurant billing, kitchen workflows and delivery, in one workspace."));
    mobileLabel_->setText(t("auth.login.mobile_label", "Mobile number"));
    // Copies the label, so the label has to be translated first.
    mobile_->setAccessibleName(mobileLabel_->text());
    mobileHelper_->setText(t("auth.login.mobile_helper", "Enter number without country code."));
    restaurantId_->retranslate(texts());
    demo_->setText(t("auth.demo", "Demo"));
    registration_->setText(t("auth.register", "Register"));
    changeRestaurant_->setText(t("auth.restaurant.change", "Change restaurant"));
    demoLine_->setText(
        t("auth.demo.choose_role", "Read-only demo. Choose a role to explore this restaurant."));
    // The demo's role buttons are made again in the new language.
    shownDemoRoles_.clear();
    credit_->retranslate(texts());
    languageSelector_->refresh();
    render();
}

// At a width of 900 the column is capped at 460 with 32 above and below; at 899 the cap is lifted
// and the margin drops to 20. The side margins are 16 in both cases.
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

#include "moc_login_screen.cpp"

/*
 * Frames a page with a top bar, a scrolling body for the page's widgets and, for a signed-in user,
 * a side rail or a bottom bar. relayout chooses the wide or narrow layout, sets sizes and margins
 * and has the navigation built anew; a change of user or language runs it too. Going back,
 * choosing a destination, signing out and leavePageThen all pass through leaveThen, which asks
 * open sheets and the page before it goes on. What the offline notice covers reaches the body's
 * margins through keepClearOfNotice and placeColumn.
 */
#include "shared/widgets/app_page.h"

#include "core/api/app_api_exception.h"
#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "core/localization/failure_text.h"
#include "core/localization/translation_key.h"
#include "core/security/app_access.h"
#include "core/state/busy_state.h"
#include "core/state/providers.h"
#include "core/state/run_action.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/app_sidebar_collapsed_controller.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/dovrenta_mark.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/language_picker_model.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/offline_status_banner.h"
#include "shared/widgets/page_back_navigation.h"
#include "shared/widgets/painted_font.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/refreshable_page_body.h"
#include "shared/widgets/role_bottom_navigation.h"
#include "shared/widgets/role_navigation_rail.h"
#include "shared/widgets/shell_services.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int glyphSize = 22;
// toolButton stores the icon's number under this name, and hasOwnRefreshAction reads it to tell
// what a button shows.
constexpr char iconProperty[] = "dvIcon";

// The moment of the back request that last showed the exit hint; one for the
// whole application.
std::optional<QDateTime> lastBackPressAt;

// The narrow layout's card with the brand on a dark green gradient.
class WorkspaceBanner : public QWidget {
public:
    explicit WorkspaceBanner(QWidget* parent = nullptr)
        : QWidget(parent)
        , subtitle_(new QLabel)
    {
        setObjectName(QStringLiteral("workspaceBanner"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(14);
        row->addWidget(new DovrentaMark(44));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* product = new QLabel(QStringLiteral("Dovrenta"));
        product->setTextFormat(Qt::PlainText);
        product->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 18px; font-weight: 800;"));
        subtitle_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200); font-size: 13px;"));
        texts->addWidget(product);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
    }

    void setSubtitle(const QString& text) { showRecordText(subtitle_, text); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        // The light theme's seed is used in either theme, because the texts on the banner have
        // fixed white colours.
        gradient.setColorAt(0, ThemeColors::light().seed);
        gradient.setColorAt(1, QColor(0x0B, 0x1F, 0x18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), ThemeMetrics::cardRadius, ThemeMetrics::cardRadius);
    }

private:
    QLabel* subtitle_;
};

// A bar in the card colour (the top bar of both layouts).
class CardBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeColors::of(this).card); }
};

// How many writes have not reached the service yet: a quiet pill with the
// upload cloud and the number; the whole sentence is its tooltip and its
// accessible name.
class UnsentWritesBadge : public QWidget {
public:
    UnsentWritesBadge()
    {
        setObjectName(QStringLiteral("unsentWritesBadge"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The badge is as wide as its number, so a new count has to announce new geometry to the
    // layout as well as a repaint. A count of 0 hides it.
    void setCount(qsizetype count, const QString& sentence)
    {
        count_ = QString::number(count);
        setToolTip(plainToolTip(sentence));
        setAccessibleName(sentence);
        setVisible(count > 0);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Besides the digits this makes 38 px: two paddings of 9, the icon's 16 and a gap of 4.
        return { horizontalPadding * 2 + iconSize + 4 + QFontMetrics(countFont()).horizontalAdvance(count_),
            26 };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = colors.onSurfaceVariant;
        fill.setAlphaF(0.08f);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        const QRect icon(horizontalPadding, (height() - iconSize) / 2, iconSize, iconSize);
        painter.drawPixmap(icon,
            AppIcons::pixmap(AppIcon::cloudUpload, colors.onSurfaceVariant, iconSize, devicePixelRatioF()));
        painter.setFont(countFont());
        painter.setPen(colors.onSurfaceVariant);
        // QRect::right is the last pixel inside the icon, here 24, so adding 5 starts the text at
        // 29: padding 9, icon 16 and gap 4, as sizeHint counts them.
        painter.drawText(rect().adjusted(icon.right() + 5, 0, -horizontalPadding, 0),
            Qt::AlignVCenter | Qt::AlignLeft, count_);
    }

private:
    QFont countFont() const { return paintedFont(this, 12, QFont::Bold); }

    static constexpr int horizontalPadding = 9;
    static constexpr int iconSize = 16;
    QString count_;
};

// The page's own refresh while the page still lives.
QCoro::Task<> refreshWhilePageLives(QPointer<QObject> page, std::function<QCoro::Task<>()> onRefresh)
{
    // Both parameters are taken by value and so live in the coroutine's frame while it waits. The
    // page is checked only before onRefresh starts; a refresh already under way is not stopped
    // when the page goes.
    if (page) {
        auto own = onRefresh();
        co_await std::move(own);
    }
}

// "Could not refresh." with the reason the service layer gave.
QString refreshFailureText(std::exception_ptr error, const AppTranslations& texts)
{
    // The stored exception is thrown again to sort it by type: an AppApiException can give a
    // reason for the text, anything else gets the general sentence.
    try {
        std::rethrow_exception(error);
    } catch (const AppApiException&) {
        return texts.t("common.refresh_failed_reason", "Could not refresh. {reason}")
            .replace(QStringLiteral("{reason}"), failureText(texts, error));
    } catch (...) {
        return texts.t("common.refresh_failed", "We could not refresh data. Please try again.");
    }
}

QToolButton* toolButton(AppIcon icon, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSurfaceVariant));
    button->setIconSize(QSize(glyphSize, glyphSize));
    button->setProperty(iconProperty, int(icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setTip(QToolButton* button, const QString& text)
{
    button->setToolTip(plainToolTip(text));
    button->setAccessibleName(text);
}

} // namespace

// A button made here carries its icon's number, so a page that passes its own refresh button among
// the actions does not get the standard one beside it.
QToolButton* AppPage::iconAction(AppIcon icon, const QString& tooltip)
{
    QToolButton* button = toolButton(icon, QStringLiteral("pageAction"));
    setTip(button, tooltip);
    return button;
}

// The parts both layouts share are made once here. What depends on the width is set by relayout,
// and the rail or bottom bar comes from rebuildNavigation.
AppPage::AppPage(ShellServices& shell, RouteEntry entry, AppPageOptions options, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , entry_(std::move(entry))
    , options_(std::move(options))
    , scope_(new ConsumerScope(shell.container(), this))
    , refreshing_(new BusyState(this))
    , frame_(new QHBoxLayout(this))
    , topBar_(new CardBar)
    , topBarRow_(new QHBoxLayout(topBar_))
    , topBarLine_(new QFrame)
    , sidebarToggle_(toolButton(AppIcon::menu, QStringLiteral("sidebarToggle")))
    , backButton_(toolButton(AppIcon::arrowBack, QStringLiteral("backButton")))
    , title_(new ElidedLabel)
    , helpButton_(toolButton(AppIcon::helpOutline, QStringLiteral("helpButton")))
    , notificationsButton_(toolButton(AppIcon::notifications, QStringLiteral("notificationsButton")))
    , unsentBadge_(new UnsentWritesBadge)
    , body_(new RefreshablePageBody(options_.onRefresh))
    , bodyColumn_(nullptr)
    , column_(new QWidget)
    , workspaceBanner_(new WorkspaceBanner)
{
    setObjectName(QStringLiteral("appPage"));
    setAttribute(Qt::WA_StyledBackground);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);

    topBar_->setObjectName(QStringLiteral("pageTopBar"));
    topBarRow_->setSpacing(4);
    topBarRow_->addWidget(sidebarToggle_);
    topBarRow_->addWidget(backButton_);
    title_->setObjectName(QStringLiteral("pageTitle"));
    topBarRow_->addWidget(title_, 1);
    // The count comes and goes on the title's side: the actions keep their place.
    unsentBadge_->hide();
    topBarRow_->addWidget(unsentBadge_);
    for (QWidget* action : std::as_const(options_.actions)) {
        topBarRow_->addWidget(action);
    }
    topBarRow_->addSpacing(4);
    // The standard button and its spinner exist only for a page that can refresh and brings no
    // refresh button itself, so other code must check refreshButton_ before using it, as
    // retranslate does.
    if (options_.onRefresh && !hasOwnRefreshAction()) {
        refreshButton_ = toolButton(AppIcon::refresh, QStringLiteral("refreshButton"));
        auto* spinner = new ProgressSpinner(20);
        spinner->hide();
        refreshSpinner_ = spinner;
        topBarRow_->addWidget(refreshButton_);
        topBarRow_->addWidget(refreshSpinner_);
        connect(refreshButton_, &QToolButton::clicked, this, &AppPage::refreshFromTopBar);
        // While a refresh runs the spinner stands in the button's place.
        connect(refreshing_, &BusyState::changed, this, [this](bool busy) {
            refreshButton_->setEnabled(!busy);
            refreshButton_->setVisible(!busy);
            refreshSpinner_->setVisible(busy);
        });
    }
    topBarRow_->addWidget(helpButton_);
    topBarRow_->addWidget(notificationsButton_);
    backButton_->setVisible(options_.showBack);
    connect(backButton_, &QToolButton::clicked, this, &AppPage::goBack);
    connect(helpButton_, &QToolButton::clicked, this, [this] {
        shell_.pageActions().showHelp(this, effectiveRouteName().value_or(QString()), shownTitle());
    });
    connect(sidebarToggle_, &QToolButton::clicked, this,
        [this] { shell_.container().read(appSidebarCollapsedProvider.notifier()).toggle(); });
    static_cast<QFrame*>(topBarLine_)->setFrameShape(QFrame::HLine);
    topBarLine_->setFixedHeight(1);
    topBarLine_->setObjectName(QStringLiteral("pageTopBarLine"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageContent"));
    bodyColumn_ = new QVBoxLayout(content);
    bodyColumn_->setSpacing(0);
    bodyColumn_->addWidget(workspaceBanner_);
    // This gap must stay the second item of the column, right after the banner: relayout reaches
    // it by index 1 to close it in the wide layout.
    bodyColumn_->addSpacing(18);
    auto* children = new QVBoxLayout(column_);
    children->setContentsMargins(0, 0, 0, 0);
    children->setSpacing(ThemeMetrics::spacing * 2);
    for (QWidget* child : std::as_const(options_.children)) {
        children->addWidget(child);
    }
    column_->setMaximumWidth(options_.fullWidth ? QWIDGETSIZE_MAX : maxColumnWidth);
    bodyColumn_->addWidget(column_);
    bodyColumn_->addStretch(1);
    body_->setWidget(content);
    // The viewport can change its width while the page keeps its own, as when the rail collapses,
    // and the column is centred by the viewport's width. Its resize events therefore lead to
    // placeColumn.
    body_->viewport()->installEventFilter(this);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(topBar_);
    main->addWidget(topBarLine_);
    main->addWidget(body_, 1);
    frame_->addLayout(main, 1);

    for (const QKeySequence& keys : { QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back) }) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &AppPage::handleSystemBack);
    }
    // Collapsing changes only the rail and the tip of its toggle, so the navigation is rebuilt
    // without a whole relayout.
    scope_->listen(appSidebarCollapsedProvider, [this](bool, bool) { rebuildNavigation(); });
    // Another user or another language: the texts and the navigation again.
    scope_->listen(authControllerProvider, [this](const auto&, const auto&) {
        retranslate();
        relayout();
    });
    scope_->bind(activeTranslationsProvider, [this](const AppTranslations&) {
        retranslate();
        relayout();
    });
    connect(&shell_.offlineSync(), &OfflineSync::statusChanged, this, &AppPage::showUnsentWrites);
}

AppPage::~AppPage() = default;

std::optional<QString> AppPage::effectiveRouteName() const
{
    // A name given in the options wins over the one of the route entry.
    return options_.routeName ? options_.routeName : entry_.routeName();
}

AppTranslations AppPage::texts() const
{
    return scope_->read(activeTranslationsProvider);
}

std::optional<AppUser> AppPage::user() const
{
    return scope_->read(authControllerProvider);
}

void AppPage::setTitle(const QString& title)
{
    options_.title = title;
    title_->setText(shownTitle());
}

QString AppPage::shownTitle() const
{
    // The English title serves twice: the translation key is made from it, and it is handed along
    // as the default text.
    return texts().t(translationKeyFromLabel(QStringLiteral("page"), options_.title), options_.title);
}

void AppPage::retranslate()
{
    const AppTranslations texts = this->texts();
    title_->setText(shownTitle());
    setTip(backButton_, texts.t("common.back", "Back"));
    setTip(helpButton_, texts.t("common.help", "Help"));
    setTip(notificationsButton_, texts.t("common.notifications", "Notifications"));
    if (refreshButton_) {
        setTip(refreshButton_, texts.t("common.refresh", "Refresh"));
    }
    // The banner's class is local to this file, hence the cast; it holds because the constructor
    // fills the member with exactly this type.
    static_cast<WorkspaceBanner*>(workspaceBanner_)
        ->setSubtitle(texts.t("shell.workspace.subtitle", "Hotel parcel operations"));
    showUnsentWrites();
}

void AppPage::showUnsentWrites()
{
    const OfflineBannerStatus status = shell_.offlineSync().status();
    // With 2 writes pending and 3 listed under the others, the badge shows 5. retranslate calls
    // this too, because the sentence in the tooltip depends on the language.
    const qsizetype unsent = status.pending + writesOf(status.others).size();
    static_cast<UnsentWritesBadge*>(unsentBadge_)
        ->setCount(unsent,
            texts()
                .t("sync.unsent.count", "{count} changes not sent yet")
                .replace(QStringLiteral("{count}"), QString::number(unsent)));
}

void AppPage::relayout()
{
    // The wide layout needs enough width, a signed-in user for the rail and a name on the route
    // entry itself; a name given only in the options does not count. resizeEvent repeats this
    // test, and the two must stay the same, or a resize would miss the switch or run relayout over
    // and over.
    wide_ = width() >= wideMinWidth && user() && entry_.routeName();
    topBar_->setFixedHeight(wide_ ? wideTopBarHeight : narrowTopBarHeight);
    // The title starts where the body does in the narrow layout; the wide one begins with the sidebar toggle.
    topBarRow_->setContentsMargins(16, 0, wide_ ? 20 : 8, 0);
    setTextStyle(title_, wide_ ? TextStyle::headlineSmall : TextStyle::titleLarge);
    sidebarToggle_->setVisible(wide_);
    topBarLine_->setVisible(wide_);
    workspaceBanner_->setVisible(!wide_);
    placeColumn();
    // The narrow layout's banner and gap come before the column.
    bodyColumn_->itemAt(1)->spacerItem()->changeSize(0, wide_ ? 0 : 18);
    // Only the wide layout limits the column; in the narrow one it fills the body between the side
    // margins.
    column_->setMaximumWidth(wide_ && !options_.fullWidth ? maxColumnWidth : QWIDGETSIZE_MAX);
    bodyColumn_->invalidate();
    rebuildNavigation();
}

// Works out the body's margins from the layout, the viewport's width and the strips the notice
// covers. It runs on a change of any of these, so it must give the same result when called again
// with nothing changed.
void AppPage::placeColumn()
{
    const int side = wide_ ? 24 : 16;
    int left = side;
    int right = side;
    if (wide_ && !options_.fullWidth) {
        // If the viewport is 101 px wider than the column and its two sides of 24, then 50 px go
        // to the left and 51 to the right, so the odd pixel is not lost.
        const int spare = body_->viewport()->width() - 2 * side - maxColumnWidth;
        if (spare > 0) {
            left += spare / 2;
            right += spare - spare / 2;
        }
    }
    // The body's edges under the notice stay clear of the column, also while
    // it scrolls; the column keeps a gap from the notice.
    constexpr int noticeGap = 16;
    body_->keepEdgesClear(noticeTop_, noticeBottom_);
    // The gap counts only at the narrow layout's top, where a notice raises 12 to 16; the other
    // margins are 24 already and stay so.
    const int top = std::max(wide_ ? 24 : 12, noticeTop_ > 0 ? noticeGap : 0);
    const int bottom = std::max(24, noticeBottom_ > 0 ? noticeGap : 0);
    const QMargins margins(left, top, right, bottom);
    // A new layout can resize the viewport and lead back here through eventFilter; leaving equal
    // margins alone lets that come to rest.
    if (bodyColumn_->contentsMargins() != margins) {
        bodyColumn_->setContentsMargins(margins);
    }
    // The offline notice ends where the wide layout's column ends.
    if (banner_ && isVisible()) {
        const QWidget* viewport = body_->viewport();
        // In a viewport 1000 px wide with a right margin of 24 the column's side ends at x = 976,
        // which is then mapped to the banner. mapTo needs the banner to be an ancestor, as it is
        // when showEvent has found it among the parents. The narrow layout passes no edge.
        banner_->alignNoticeTo(wide_
                ? std::optional(viewport->mapTo(banner_, QPoint(viewport->width() - right, 0)).x())
                : std::nullopt);
    }
}

void AppPage::keepClearOfNotice()
{
    QRect covered;
    if (banner_ && !banner_->notice()->isHidden()) {
        // The notice's geometry is taken in the banner's coordinates. Subtracting the page's own
        // position there brings it into the page's coordinates, where body_ has its geometry too,
        // so the two can be intersected.
        const QRect notice = banner_->notice()->geometry().translated(-mapTo(banner_, QPoint(0, 0)));
        covered = notice.intersected(body_->geometry());
    }
    const QRect body = body_->geometry();
    // A notice in the upper half of the body pushes the column down; one in
    // the lower half leaves room to scroll the column's end above it.
    const bool fromTop = !covered.isEmpty() && covered.center().y() < body.center().y();
    // With the body on rows 60 to 659, a notice over rows 60 to 99 gives a top of 99 + 1 - 60 =
    // 40. One over rows 610 to 649 gives a bottom of 659 + 1 - 610 = 50, which includes the 10
    // rows below it.
    const int top = fromTop ? covered.bottom() + 1 - body.top() : 0;
    const int bottom = !covered.isEmpty() && !fromTop ? body.bottom() + 1 - covered.top() : 0;
    // placeColumn aligns the notice, and a placed notice calls this method again. Going on only
    // when a value has changed keeps the two from calling each other without end.
    if (top != noticeTop_ || bottom != noticeBottom_) {
        noticeTop_ = top;
        noticeBottom_ = bottom;
        placeColumn();
    }
}

bool AppPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == body_->viewport() && event->type() == QEvent::Resize) {
        placeColumn();
    }
    return QWidget::eventFilter(watched, event);
}

void AppPage::rebuildNavigation()
{
    // Both are deleted at once, not later, because that takes them out of their layouts: the
    // narrow branch counts on the main column being item 0 of frame_ again. Deleting a null
    // pointer does nothing, so either may be absent.
    delete sidebar_.data();
    delete bottomNavigation_.data();
    const auto user = this->user();
    const QString routeName = effectiveRouteName().value_or(QString());
    const AppTranslations texts = this->texts();
    if (wide_ && user) {
        const bool collapsed = shell_.container().read(appSidebarCollapsedProvider);
        setTip(sidebarToggle_,
            collapsed ? texts.t("shell.expand_sidebar", "Expand sidebar")
                      : texts.t("shell.collapse_sidebar", "Collapse sidebar"));
        sidebar_ = new RoleNavigationRail(*user, routeName, collapsed, texts);
        // The rail goes in front of the main column, which thereby becomes item 1 of frame_ until
        // the rail is deleted.
        frame_->insertWidget(0, sidebar_);
        connect(sidebar_, &RoleNavigationRail::destinationChosen, this,
            [this](const QString& route) { leaveThen([this, route] { shell_.router().go(route); }); });
        connect(sidebar_, &RoleNavigationRail::languageRequested, this, [this] {
            detached(showAppLanguagePicker(
                         scope_->read(dialogsProvider), this, languagePickerModel(shell_.container())),
                "The language picker");
        });
        connect(sidebar_, &RoleNavigationRail::logoutRequested, this,
            [this] { leaveThen([this] { shell_.pageActions().requestSignOut(this); }); });
    } else if (!wide_ && user && !options_.showBack && effectiveRouteName()) {
        // A narrow page with a back button has no bottom bar, and neither has one without a name.
        // Here a name from the options is enough, unlike for the wide layout.
        bottomNavigation_ = new RoleBottomNavigation(*user, routeName, texts, scope_->read(dialogsProvider));
        static_cast<QVBoxLayout*>(frame_->itemAt(0)->layout())->addWidget(bottomNavigation_);
        connect(bottomNavigation_, &RoleBottomNavigation::destinationChosen, this,
            [this](const QString& route) { leaveThen([this, route] { shell_.router().go(route); }); });
    }
}

bool AppPage::hasOwnRefreshAction() const
{
    return std::any_of(options_.actions.cbegin(), options_.actions.cend(), [](const QWidget* action) {
        // A property that was never set would read as 0, which could pass for an icon's number, so
        // its validity is checked first.
        return qobject_cast<const QToolButton*>(action) && action->property(iconProperty).isValid()
            && action->property(iconProperty).toInt() == int(AppIcon::refresh);
    });
}

void AppPage::refreshFromTopBar()
{
    // A refresh asked for while one is running is dropped, not queued.
    if (refreshing_->isBusy()) {
        return;
    }
    // The messages only over a page that is shown.
    refreshing_->run(
        shell_.pageActions().refreshAppData([page = QPointer<QObject>(this), onRefresh = options_.onRefresh] {
            // The callback holds a guarded pointer and its own copy of onRefresh instead of the
            // page, so it may be called after the page has gone and then does nothing.
            return refreshWhilePageLives(page, onRefresh);
        }),
        [this] {
            if (isVisible()) {
                AppFeedback().showSnackBar(
                    FeedbackKind::info, texts().t("common.refresh_done", "App data refreshed."));
            }
        },
        [this](std::exception_ptr error) {
            if (isVisible()) {
                AppFeedback().showSnackBar(FeedbackKind::warning, refreshFailureText(error, texts()));
            }
        });
}

void AppPage::goBack()
{
    leaveThen([this] {
        // The router is asked only once leaving is allowed, since its history may change while the
        // question is open. History comes first, then the back route from the options, where an
        // empty name counts as none, and last a route derived from the page's path.
        AppRouter& router = shell_.router();
        if (router.canPop()) {
            router.pop();
        } else if (options_.backRouteName && !options_.backRouteName->isEmpty()) {
            router.go(*options_.backRouteName);
        } else {
            router.go(PageBackNavigation::routeForPath(entry_.location.path));
        }
    });
}

void AppPage::leaveThen(std::function<void()> go)
{
    // One question at a time: a second click while it is open does nothing.
    if (askingToLeave_) {
        return;
    }
    // Both handlers below have to clear this flag. Left set, it would make each later call of
    // leaveThen return at once, and the page could no longer be left this way.
    askingToLeave_ = true;
    runAction(
        this, mayLeave(window(), QPointer<AppPage>(this)),
        [this, go = std::move(go)](bool leave) {
            // The flag is cleared before go runs, because go may take this page away; no member is
            // used after it.
            askingToLeave_ = false;
            if (leave) {
                go();
            }
        },
        [this](std::exception_ptr error) {
            askingToLeave_ = false;
            logFailure("Asking to leave the page")(error);
        });
}

// Gives true only if the sheets have closed, the page still exists and its own question, if it has
// one, is answered with yes. Both pointers are guarded because the page and the window can go
// while this waits.
QCoro::Task<bool> AppPage::mayLeave(QPointer<QWidget> window, QPointer<AppPage> page)
{
    // A sheet open over the page (a link arrives while it is open) holds work too.
    auto closingSheets = ModalBottomSheet::closeAllAsking(window);
    const bool closed = co_await std::move(closingSheets);
    // The question may stay open as long as the user likes, and the router may
    // take the page away meanwhile: a page that is gone is asked nothing.
    if (!closed || !page) {
        co_return false;
    }
    if (!page->options_.mayLeave) {
        co_return true;
    }
    // The page is not used after this point, so it may go while its own question is still open.
    auto asking = page->options_.mayLeave();
    co_return co_await std::move(asking);
}

// For callers that hold just some widget. findChild looks only below the widget, so the widget
// itself is tried second. Where neither is an AppPage, or the widget is null, go runs at once and
// nothing is asked.
void leavePageThen(QWidget* page, std::function<void()> go)
{
    auto* frame = page != nullptr ? page->findChild<AppPage*>() : nullptr;
    if (frame == nullptr) {
        frame = qobject_cast<AppPage*>(page);
    }
    if (frame != nullptr) {
        frame->leaveThen(std::move(go));
    } else {
        go();
    }
}

void AppPage::handleSystemBack()
{
    // A hidden page leaves the back request to the one that is shown.
    if (!isVisible()) {
        return;
    }
    using PageBackNavigation::SystemBack;
    const auto user = this->user();
    const QDateTime now = Clock::current().now();
    // systemBackAction only decides, from the page, the user and the time of the last hint; the
    // decision is carried out here.
    switch (PageBackNavigation::systemBackAction(
        options_.showBack, currentRouteName(), user, lastBackPressAt, now)) {
    case SystemBack::goBack:
        goBack();
        break;
    case SystemBack::goHome:
        // This reads the user without a check, so systemBackAction must answer goHome only when
        // someone is signed in. The route's name is worked out now and kept through the question.
        leaveThen([this, home = AppAccess::homeRouteName(*user)] { shell_.router().go(home); });
        break;
    case SystemBack::exitHint:
        // The time is shared by all pages, so the next back request is measured against this hint
        // even if another page receives it.
        lastBackPressAt = now;
        AppFeedback().showSnackBar(
            FeedbackKind::info, texts().t("common.exit_hint", "Press back again to exit"));
        break;
    case SystemBack::closeApplication:
        // This does not pass through leaveThen; close sends the window a close event, which the
        // window can still refuse.
        window()->close();
        break;
    case SystemBack::nothing:
        break;
    }
}

void AppPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The offline notice lies over the pages of the window that holds it.
    if (!banner_) {
        // The search starts at the first show, when the page has its place among the window's
        // widgets. Once the banner is found neither the search nor the connection is repeated, so
        // noticePlaced is connected a single time.
        for (QWidget* holder = parentWidget(); holder != nullptr && !banner_;
             holder = holder->parentWidget()) {
            banner_ = qobject_cast<OfflineStatusBanner*>(holder);
        }
        if (banner_) {
            connect(banner_, &OfflineStatusBanner::noticePlaced, this, &AppPage::keepClearOfNotice);
        }
    }
    keepClearOfNotice();
    // The body takes the keyboard first, not the first button of the top bar.
    if (!focusWidget()) {
        // focusWidget remembers the child that last had the focus within the page, so a page shown
        // again keeps the field the user was in.
        body_->setFocus();
    }
}

void AppPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideMinWidth && user() && entry_.routeName();
    // relayout rebuilds the navigation, so it runs only when a resize crosses from one layout to
    // the other, not on each step of a drag.
    if (wide != wide_) {
        relayout();
    }
    // Even within one layout a new size changes how much of the body the notice covers.
    keepClearOfNotice();
}

void AppPage::mousePressEvent(QMouseEvent* event)
{
    // The mouse's back button acts like the back keys. The event is accepted so that it does not
    // go on to the parent widgets as well.
    if (event->button() == Qt::BackButton) {
        handleSystemBack();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace dovrenta

#include "moc_app_page.cpp"

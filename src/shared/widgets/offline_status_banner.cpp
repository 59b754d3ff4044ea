#include "shared/widgets/offline_status_banner.h"

#include "app/theme/theme_colors.h"
#include "app/theme/theme_style.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/progress_spinner.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace dovrenta {

namespace {

constexpr int noticeWidth = 360;
constexpr int desktopInset = 16;
constexpr int narrowSideInset = 12;
constexpr int narrowBottomInset = 96;
constexpr int iconSize = 18;

struct NoticeColors {
    QColor background;
    QColor text;
};

NoticeColors colorsFor(OfflineNotice::Action action, const ThemeColors& theme)
{
    switch (action) {
    case OfflineNotice::Action::refresh:
        return {theme.surfaceContainerHighest, theme.onSurfaceVariant};
    case OfflineNotice::Action::retry:
        return {theme.tertiaryContainer, theme.onTertiaryContainer};
    case OfflineNotice::Action::sync:
        return {theme.secondaryContainer, theme.onSecondaryContainer};
    }
    return {theme.surface, theme.onSurface};
}

// The raised card of the notice, in the state's colours.
class NoticeCard : public QWidget {
public:
    explicit NoticeCard(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("offlineNotice"));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 51));
        setGraphicsEffect(shadow);
    }

    void setLook(const QColor& background, int radius)
    {
        background_ = background;
        radius_ = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = ThemeColors::of(this).outlineVariant;
        border.setAlphaF(0.45f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(background_);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    QColor background_;
    int radius_ = 10;
};

QString withCount(QString text, int count)
{
    return text.replace(QStringLiteral("{count}"), QString::number(count));
}

} // namespace

OfflineNotice OfflineNotice::forStatus(const OfflineBannerStatus& status, const AppTranslations& texts)
{
    OfflineNotice notice;
    notice.visible = status.isOffline || status.pending > 0 || status.failed > 0;
    if (status.isOffline) {
        notice.action = Action::refresh;
        notice.icon = AppIcon::wifiOff;
        notice.actionLabel = texts.t(QStringLiteral("common.refresh"), QStringLiteral("Refresh"));
        notice.message = status.pending > 0
            ? withCount(texts.t(QStringLiteral("sync.offline.pending"),
                                QStringLiteral("You are offline. {count} change(s) will be saved when internet returns.")),
                        status.pending)
            : texts.t(QStringLiteral("sync.offline.message"), QStringLiteral("You are offline. You can keep working."));
    } else if (status.failed > 0) {
        notice.action = Action::retry;
        notice.icon = AppIcon::syncProblem;
        notice.actionLabel = texts.t(QStringLiteral("common.retry"), QStringLiteral("Retry"));
        notice.message = withCount(
            texts.t(QStringLiteral("sync.failed.message"), QStringLiteral("{count} saved change(s) need another try.")),
            status.failed);
    } else {
        notice.action = Action::sync;
        notice.icon = AppIcon::syncProblem;
        notice.actionLabel = texts.t(QStringLiteral("sync.action.sync"), QStringLiteral("Sync"));
        notice.message = withCount(
            texts.t(QStringLiteral("sync.pending.message"), QStringLiteral("{count} change(s) waiting to be saved.")),
            status.pending);
    }
    return notice;
}

OfflineStatusBanner::OfflineStatusBanner(QWidget* child, OfflineBannerActions actions, QWidget* parent)
    : QWidget(parent)
    , child_(child)
    , actions_(std::move(actions))
    , notice_(new NoticeCard(this))
    , icon_(new QLabel)
    , message_(new QLabel)
    , action_(new QPushButton)
    , spinner_(new ProgressSpinner(16))
{
    setObjectName(QStringLiteral("offlineStatusBanner"));
    child_->setParent(this);
    child_->show();
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    icon_->setFixedSize(iconSize, iconSize);
    message_->setObjectName(QStringLiteral("offlineNoticeMessage"));
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    action_->setObjectName(QStringLiteral("offlineNoticeAction"));
    action_->setIconSize(QSize(iconSize, iconSize));
    action_->setCursor(Qt::PointingHandCursor);
    setButtonStyle(action_, ButtonStyle::text);
    spinner_->hide();
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(message_, 1);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    connect(action_, &QPushButton::clicked, this, [this] {
        const OfflineNotice notice = OfflineNotice::forStatus(status_, texts_);
        runAction(notice.action);
    });
    notice_->hide();
    refresh();
}

void OfflineStatusBanner::setStatus(const OfflineBannerStatus& status)
{
    if (status != status_) {
        status_ = status;
        refresh();
    }
}

void OfflineStatusBanner::setTexts(const AppTranslations& texts)
{
    texts_ = texts;
    refresh();
}

void OfflineStatusBanner::refresh()
{
    const OfflineNotice notice = OfflineNotice::forStatus(status_, texts_);
    notice_->setVisible(notice.visible);
    if (!notice.visible) {
        return;
    }
    const NoticeColors colors = colorsFor(notice.action, ThemeColors::of(this));
    const QString textColor = colors.text.name();
    icon_->setPixmap(AppIcons::pixmap(notice.icon, colors.text, iconSize, devicePixelRatioF()));
    message_->setText(notice.message);
    message_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 700; line-height: 125%;").arg(textColor));
    message_->setMaximumHeight(3 * (QFontMetrics(message_->font()).lineSpacing() + 2));
    action_->setText(notice.actionLabel);
    action_->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %1; }")
                               .arg(textColor));
    action_->setEnabled(!status_.isSyncing);
    action_->setIcon(status_.isSyncing ? QIcon() : AppIcons::icon(AppIcon::refresh, colors.text));
    spinner_->setColor(colors.text);
    spinner_->setVisible(status_.isSyncing);
    static_cast<NoticeCard*>(notice_)->setLook(colors.background, usesDesktopPlacement() ? 10 : 18);
    place();
    notice_->raise();
}

void OfflineStatusBanner::place()
{
    if (usesDesktopPlacement()) {
        notice_->setFixedWidth(noticeWidth);
        notice_->adjustSize();
        notice_->move(width() - noticeWidth - desktopInset, desktopInset);
    } else {
        notice_->setFixedWidth(std::max(0, width() - 2 * narrowSideInset));
        notice_->adjustSize();
        notice_->move(narrowSideInset, height() - narrowBottomInset - notice_->height());
    }
}

void OfflineStatusBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    child_->setGeometry(rect());
    refresh();
}

void OfflineStatusBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refresh();
    }
}

QCoro::Task<> OfflineStatusBanner::runAction(OfflineNotice::Action action)
{
    QPointer<OfflineStatusBanner> self(this);
    try {
        switch (action) {
        case OfflineNotice::Action::refresh:
            co_await actions_.refreshConnectivityAndSync();
            break;
        case OfflineNotice::Action::retry: {
            const AppTranslations texts = texts_;
            const bool retry = co_await showConfirmationDialog(
                QPointer<QWidget>(self.data()), {texts.t(QStringLiteral("sync.retry.title"), QStringLiteral("Retry saved changes?")),
                       texts.t(QStringLiteral("sync.retry.message"),
                               QStringLiteral("Some saved changes could not be sent earlier. Retry now to send them "
                                              "before newer changes.")),
                       texts.t(QStringLiteral("common.cancel"), QStringLiteral("Cancel")),
                       texts.t(QStringLiteral("sync.retry.now"), QStringLiteral("Retry now"))});
            if (retry && self) {
                co_await actions_.retryFailedFirst();
            }
            break;
        }
        case OfflineNotice::Action::sync:
            co_await actions_.syncStaleResources();
            break;
        }
    } catch (const std::exception& error) {
        // The sync controller reports its failures itself.
        qDebug() << "Offline banner action failed:" << error.what();
    } catch (...) {
        qDebug() << "Offline banner action failed";
    }
}

} // namespace dovrenta

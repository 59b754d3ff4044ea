#include "shared/widgets/refreshable_page_body.h"

#include "shared/widgets/progress_spinner.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace dovrenta {

namespace {
constexpr int spinnerSize = 28;
} // namespace

RefreshablePageBody::RefreshablePageBody(Refresh onRefresh, QWidget* parent)
    : QScrollArea(parent)
    , onRefresh_(std::move(onRefresh))
    , spinner_(new ProgressSpinner(spinnerSize, this))
{
    setObjectName(QStringLiteral("pageBody"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    spinner_->hide();
}

void RefreshablePageBody::pullToRefresh()
{
    if (canRefresh() && !refreshing_) {
        runRefresh();
    }
}

QCoro::Task<> RefreshablePageBody::runRefresh()
{
    QPointer<RefreshablePageBody> self(this);
    refreshing_ = true;
    placeIndicator();
    spinner_->show();
    spinner_->raise();
    try {
        co_await onRefresh_();
    } catch (const std::exception& error) {
        // The page reports its own failures.
        qDebug() << "Page refresh failed:" << error.what();
    } catch (...) {
        qDebug() << "Page refresh failed";
    }
    if (self) {
        refreshing_ = false;
        spinner_->hide();
    }
}

bool RefreshablePageBody::viewportEvent(QEvent* event)
{
    if (canRefresh()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pulling_ = mouse->button() == Qt::LeftButton && verticalScrollBar()->value() == 0;
            pressY_ = mouse->position().y();
            pulled_ = 0;
            break;
        }
        case QEvent::MouseMove:
            if (pulling_) {
                pulled_ = static_cast<QMouseEvent*>(event)->position().y() - pressY_;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (pulling_ && pulled_ > pullDistance) {
                pullToRefresh();
            }
            pulling_ = false;
            break;
        default:
            break;
        }
    }
    return QScrollArea::viewportEvent(event);
}

void RefreshablePageBody::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeIndicator();
}

void RefreshablePageBody::placeIndicator()
{
    spinner_->move((width() - spinnerSize) / 2, 12);
}

} // namespace dovrenta

#include "shared/widgets/refreshable_page_body.h"

#include "core/state/busy_state.h"
#include "shared/widgets/progress_spinner.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace dovrenta {

namespace {
constexpr int refreshSpinnerSize = 28;
} // namespace

RefreshablePageBody::RefreshablePageBody(Refresh onRefresh, QWidget* parent)
    : QScrollArea(parent)
    , onRefresh_(std::move(onRefresh))
    , spinner_(new ProgressSpinner(refreshSpinnerSize, this))
    , refreshing_(new BusyState(this))
{
    setObjectName(QStringLiteral("pageBody"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's frame, no control: Tab goes to the page's controls, and the
    // page scrolls with the keys that its controls leave to it.
    setFocusPolicy(Qt::NoFocus);
    spinner_->hide();
    connect(refreshing_, &BusyState::changed, this, [this](bool refreshing) {
        placeIndicator();
        spinner_->setVisible(refreshing);
        spinner_->raise();
    });
}

bool RefreshablePageBody::isRefreshing() const
{
    return refreshing_->isBusy();
}

void RefreshablePageBody::keepEdgesClear(int top, int bottom)
{
    if (viewportMargins() != QMargins(0, top, 0, bottom)) {
        setViewportMargins(0, top, 0, bottom);
    }
}

void RefreshablePageBody::pullToRefresh()
{
    // The page reports its own failures.
    if (canRefresh() && !isRefreshing()) {
        refreshing_->run(
            onRefresh_(), [] {}, logFailure("Page refresh", QtDebugMsg));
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
    spinner_->move((width() - refreshSpinnerSize) / 2, 12);
}

} // namespace dovrenta

#include "moc_refreshable_page_body.cpp"

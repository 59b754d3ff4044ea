#pragma once

#include <QCoroTask>
#include <QScrollArea>

#include <functional>

namespace dovrenta {

class BusyState;
class ProgressSpinner;

// The scrolling body of a page. With a refresh operation, dragging the body
// down past its top (by more than `pullDistance` px) runs the operation and
// shows a spinner at the top until it ends; without one it only scrolls.
class RefreshablePageBody : public QScrollArea {
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<>()>;

    static constexpr int pullDistance = 72;

    explicit RefreshablePageBody(Refresh onRefresh = {}, QWidget* parent = nullptr);

    bool canRefresh() const { return static_cast<bool>(onRefresh_); }
    bool isRefreshing() const;
    // Runs the refresh as a completed pull does; nothing while one runs.
    void pullToRefresh();
    // Keeps `top` and `bottom` px of the body clear of its content, scrolled
    // or not: a notice lying over the body there covers nothing of it.
    void keepEdgesClear(int top, int bottom);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicator();

    Refresh onRefresh_;
    ProgressSpinner* spinner_;
    BusyState* refreshing_;
    bool pulling_ = false;
    qreal pressY_ = 0;
    qreal pulled_ = 0;
};

} // namespace dovrenta

#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace dovrenta {

// One stop of the route as the list shows it.
struct RouteStop {
    QString id;
    QString title;
    QString subtitle;

    bool operator==(const RouteStop&) const = default;
};

// A stop's card: its position in a circle, the customer, the address and a
// drag handle. It takes the keyboard; Ctrl+Up and Ctrl+Down move it.
class RouteStopCard : public QFrame {
    Q_OBJECT

public:
    RouteStopCard(int position, const RouteStop& stop, const QString& handleTip, QWidget* parent = nullptr);

    QWidget* handle() const { return handle_; }
    const QString& stopId() const { return stopId_; }

Q_SIGNALS:
    // The card asks to move by `steps` places (-1 up, +1 down).
    void moveRequested(int steps);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString stopId_;
    QLabel* handle_;
};

// The stops in their order, each a card, as tall as its cards (the page
// around it scrolls). A stop is dragged by its handle, or moved with the
// keyboard; moved(from, to) reports the stop's old index and its index after
// the move, and the owner shows the new order with setStops().
class RouteStopList : public QWidget {
    Q_OBJECT

public:
    explicit RouteStopList(QWidget* parent = nullptr);

    void setStops(const QList<RouteStop>& stops, const QString& handleTip);
    const QList<RouteStop>& stops() const { return stops_; }
    QList<RouteStopCard*> cards() const { return cards_; }

Q_SIGNALS:
    void moved(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The index a stop dragged to `y` (in this widget) lands at, after it was taken out.
    int dropIndex(int from, int y) const;
    void move(int from, int to);

    QList<RouteStop> stops_;
    QList<RouteStopCard*> cards_;
    QVBoxLayout* column_;
    std::optional<int> dragged_;
    int dragY_ = 0;
};

} // namespace dovrenta

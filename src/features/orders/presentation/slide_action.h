#pragma once

#include <QColor>
#include <QWidget>

namespace dovrenta {

// The knob's travel along a track: the offset from the start, held between 0
// and the greatest travel (the track width less the 44 px knob and its 8 px
// of margins); a release at 78 % of the travel or more completes the slide.
class SlideTravel {
public:
    static constexpr int trackHeight = 52;
    static constexpr int knobSize = 44;
    static constexpr int knobInset = 4;
    static constexpr double completion = 0.78;

    void setTrackWidth(int width);
    double maxTravel() const;
    double offset() const { return offset_; }
    // The offset over the greatest travel; 0 without travel.
    double progress() const;
    void dragBy(double distance);
    // Ends the drag: whether it completed the slide. The knob is back at the start.
    bool release();

private:
    int trackWidth_ = 0;
    double offset_ = 0;
};

// The slide control of an order card: a 52 px track with a label, and a knob
// that the user drags to the right; released at 78 % or more it emits
// triggered() once. With the keyboard: Ctrl+Enter completes it, the arrow keys
// drag the knob and letting go of the arrow ends the drag.
class SlideAction : public QWidget {
    Q_OBJECT

public:
    explicit SlideAction(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return label_; }
    // The control's colour (the theme's primary one when invalid), the arrow's
    // colour on a filled knob, and the outlined style.
    void setColors(const QColor& color, const QColor& foreground, bool outlined);
    const SlideTravel& travel() const { return travel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void endDrag();
    QColor color() const;
    QFont fittingFont(int width) const;

    QString label_;
    QColor color_;
    QColor foreground_ = Qt::white;
    bool outlined_ = false;
    SlideTravel travel_;
    bool dragging_ = false;
    double lastX_ = 0;
};

} // namespace dovrenta

#pragma once

#include <QWidget>

namespace dovrenta {

// A modal bottom sheet over a window: a scrim over the whole window and, at
// its bottom, a panel in the sheet colour with rounded top corners, a small
// drag handle and the content, whose first control takes the keyboard. A
// press on the scrim, Escape or close() closes it; it deletes itself once
// closed. Screens open sheets through Dialogs::sheet (dialogs.h).
class ModalBottomSheet : public QWidget {
    Q_OBJECT

public:
    // Opens the sheet over `host`'s window with `content`. The panel is at
    // most `heightFraction` of the window's height (the content's own height
    // when it is smaller, or always that fraction when `fixedHeight`).
    static ModalBottomSheet* open(QWidget* host, QWidget* content, double heightFraction = 0.9,
                                  bool fixedHeight = false);

    QWidget* panel() const { return panel_; }

    static constexpr char objectNameForTests[] = "modalBottomSheet";

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ModalBottomSheet(QWidget* window, QWidget* content, double heightFraction, bool fixedHeight);
    void placePanel();

    QWidget* panel_;
    double heightFraction_;
    bool fixedHeight_;
};

} // namespace dovrenta

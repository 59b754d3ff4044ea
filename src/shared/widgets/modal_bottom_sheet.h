#pragma once

#include <QWidget>

#include <optional>

namespace dovrenta {

// A modal bottom sheet over a window: a scrim over the whole window and, at
// its bottom, a panel in the sheet colour with rounded top corners, a small
// drag handle and the content, whose first field (else its first control)
// takes the keyboard. A press on the scrim, Escape or close() closes it; it
// deletes itself once closed. Screens open sheets through Dialogs::sheet (dialogs.h).
class ModalBottomSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultMaxWidth = 640;

    // Opens the sheet over `host`'s window with `content`. The panel is at
    // most `heightFraction` of the window's height (the content's own height
    // when it is smaller, or always that fraction when `fixedHeight`) and at
    // most `maxWidth` wide.
    static ModalBottomSheet* open(QWidget* host, QWidget* content, double heightFraction = 0.9,
        bool fixedHeight = false, int maxWidth = defaultMaxWidth);
    // The same over the scrim as a dialog at the right edge of the window,
    // `margin` px from its edges, at most `maxSize`, without a drag handle.
    static ModalBottomSheet* openAtRight(QWidget* host, QWidget* content, QSize maxSize, int margin);

    QWidget* panel() const { return panel_; }

    // Closes the sheet that holds `content` without an answer, as Escape
    // does; nothing when `content` is in no sheet.
    static void dismissHolder(QWidget* content);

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
    // Where the panel stands: at the bottom, or as a dialog at the right.
    struct Placement {
        double heightFraction = 0.9;
        bool fixedHeight = false;
        int maxWidth = defaultMaxWidth;
        std::optional<QSize> rightDialogSize;
        int margin = 0;
    };

    ModalBottomSheet(QWidget* window, QWidget* content, Placement placement);
    static ModalBottomSheet* openWith(QWidget* host, QWidget* content, Placement placement);
    void focusFirstField();
    void placePanel();

    QWidget* panel_;
    Placement placement_;
};

} // namespace dovrenta

#pragma once

#include "shared/theme/dialog_parts.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace dovrenta {

class SheetPanel;

// A modal bottom sheet over a window: a scrim over the whole window and, at
// its bottom, a panel in the sheet colour with rounded top corners, a small
// drag handle and the content, whose first field (else its first control)
// takes the keyboard. While it is open the keyboard stays inside it (Tab
// cycles through its controls) and the window's shortcuts outside it do
// nothing; once closed the keyboard goes back to the control that opened it.
// A press on the scrim, Escape or a close button dismiss it (asking first
// when a field holds typed input and a discard question is set); close()
// closes it at once. It deletes itself once closed. Screens open sheets
// through Dialogs::sheet (dialogs.h).
class ModalBottomSheet : public QWidget {
    Q_OBJECT

public:
    // Stops the application-wide watching before QWidget's destructor moves the
    // focus, which would otherwise reach a sheet that is no longer whole.
    ~ModalBottomSheet() override;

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

    QWidget* panel() const;

    // Closes the sheet that holds `content` without an answer, as Escape
    // does; false when `content` is in no sheet.
    static bool dismissHolder(QWidget* content);
    // The sheet that holds `content`; none when it is in no sheet.
    static ModalBottomSheet* holderOf(QWidget* content);

    // Asked before a dismissal throws away what was typed into a field; none
    // (the default) dismisses at once.
    void setDiscardQuestion(QuestionDialog question);
    // Closes the sheet without an answer, after the discard question when a
    // field holds typed input.
    void dismiss();
    // Closes the sheets open over `window`, the topmost first, each after its
    // discard question when it holds typed input: false once one is kept
    // open (those under it stay open too), true when none is left.
    static QCoro::Task<bool> closeAllAsking(QPointer<QWidget> window);
    // Marks a field whose text is no input of its own (a search), so that
    // typing in it never asks before a dismissal.
    static void setNoTypedInput(QWidget* field);

    static constexpr char objectNameForTests[] = "modalBottomSheet";

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Where the panel stands: at the bottom, or as a dialog at the right.
    struct Placement {
        double heightFraction = 0.9;
        bool fixedHeight = false;
        int maxWidth = defaultMaxWidth;
        std::optional<QSize> rightDialogSize;
        int margin = 0;
    };

    // The control that opened the sheet, and what finds its replacement when
    // it is gone by the time the sheet closes (a list drawn again).
    struct Opener {
        QPointer<QWidget> widget;
        QByteArray className;
        QString objectName;
        QString accessibleName;
        QString text;
        // Where it stood in the window: of alike controls, the nearest takes its place.
        QPoint place;
    };

    ModalBottomSheet(QWidget* window, QWidget* content, Placement placement);
    static ModalBottomSheet* openWith(QWidget* host, QWidget* content, Placement placement);
    // The routed page (a screen, or a page frame) that `host` belongs to; none
    // for a control outside every page.
    static QWidget* pageOf(QWidget* host);
    void focusFirstField();
    void placePanel();
    // The controls inside the sheet that Tab reaches, in focus-chain order.
    QList<QWidget*> tabStops() const;
    // The last open sheet of the window, the one the keyboard belongs to.
    bool isTopmost() const;
    void keepFocusInside(QWidget* now);
    bool blocksShortcut(QObject* receiver) const;
    bool hasTypedInput() const;
    // Closes `sheet`, after the discard question when it holds typed input;
    // false when the user keeps it open or a question is open already.
    static QCoro::Task<bool> closeAsking(QPointer<ModalBottomSheet> sheet);
    static QCoro::Task<> dismissAsking(QPointer<ModalBottomSheet> sheet);
    void returnFocusToOpener();
    QWidget* openerReplacement() const;
    static Opener openerOf(QWidget* widget);

    SheetPanel* panel_;
    Placement placement_;
    Opener opener_;
    QPointer<QWidget> lastFocus_;
    std::optional<QuestionDialog> discardQuestion_;
    bool asking_ = false;
    bool closing_ = false;
    QMetaObject::Connection focusWatch_;
};

} // namespace dovrenta

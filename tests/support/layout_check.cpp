#include "layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace dovrenta::test {

namespace {

// Long enough for the short animations of a control's focused look.
constexpr int focusAnimationMs = 200;
// A focus ring may be drawn just outside the control.
constexpr int ringMargin = 3;

bool labelFits(const QLabel* label)
{
    if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
        || label->inherits("dovrenta::ElidedLabel")) {
        return true;
    }
    return label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                             : label->sizeHint().width() <= label->width();
}

bool showsText(const QAbstractButton* button)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return !button->text().isEmpty()
        && (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
}

// A widget that Tab stops at and that people operate; a scroll area that only
// holds a page scrolls with the keyboard but is no control.
bool isTabControl(const QWidget* widget)
{
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr || !widget->isVisible()
        || !widget->isEnabled()) {
        return false;
    }
    return qobject_cast<const QAbstractItemView*>(widget) != nullptr
        || qobject_cast<const QAbstractScrollArea*>(widget) == nullptr || widget->inherits("QTextEdit")
        || widget->inherits("QPlainTextEdit");
}

// Where the control's focus shows: the control and a ring around it, or the
// whole widget that hands its keyboard to it (a code input under its boxes).
QRect indicationArea(QWidget* control, const QWidget* window)
{
    QWidget* shown = control;
    for (QWidget* owner = control->parentWidget(); owner != nullptr && owner != window;
         owner = owner->parentWidget()) {
        if (owner->focusProxy() == control) {
            shown = owner;
        }
    }
    const QRect area(shown->mapTo(window, QPoint(0, 0)), shown->size());
    return area.adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin).intersected(window->rect());
}

QString describe(const QWidget* widget)
{
    QString name = widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        name.isEmpty() && button != nullptr) {
        name = button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget); name.isEmpty() && label != nullptr) {
        name = label->text();
    }
    if (name.isEmpty()) {
        name = widget->accessibleName();
    }
    return QString::fromLatin1(widget->metaObject()->className()) + u" \"" + name + u'"';
}

QImage paintedArea(QWidget* window, const QRect& area)
{
    QCoreApplication::processEvents();
    return window->grab(area).toImage();
}

// Whether the area comes to look other than `before`; animated focus looks
// take a while to show, longer on a loaded machine.
bool changesFrom(QWidget* window, const QRect& area, const QImage& before)
{
    return QTest::qWaitFor([&] { return paintedArea(window, area) != before; }, focusAnimationMs * 10);
}

// The area once it has stopped changing (or as last painted, should it
// keep changing for five seconds).
QImage settledArea(QWidget* window, const QRect& area)
{
    QImage painted = paintedArea(window, area);
    for (const QDeadlineTimer deadline(focusAnimationMs * 25); !deadline.hasExpired();) {
        QTest::qWait(focusAnimationMs);
        QImage later = paintedArea(window, area);
        if (later == painted) {
            break;
        }
        painted = std::move(later);
    }
    return painted;
}

// Whether `control`, which has just taken the keyboard, looks different with
// it than `without` it. A control that just lost the keyboard may still have
// been animating its focused look away when `without` was taken (on a loaded
// machine, not a single step yet), so a control that seems to show nothing is
// looked at once more from its settled unfocused look. A control that goes
// away meanwhile has nothing left to show.
bool changesWithFocus(
    const QPointer<QWidget>& control, QWidget* window, const QRect& area, const QImage& without)
{
    if (changesFrom(window, area, without) || control.isNull()) {
        return true;
    }
    control->clearFocus();
    const QImage settled = settledArea(window, area);
    if (control.isNull()) {
        return true;
    }
    control->setFocus(Qt::TabFocusReason);
    return changesFrom(window, area, settled) || control.isNull();
}

// A widget that a layout places, with the grid cells it takes when a grid
// places it and whether it is aligned in its space rather than filling it.
struct LaidOut {
    QWidget* widget = nullptr;
    const QGridLayout* grid = nullptr;
    QRect cells;
    bool aligned = false;
};

// The widgets that `layout` and the layouts inside it place.
void addLaidOut(const QLayout* layout, QList<LaidOut>& widgets)
{
    const auto* grid = qobject_cast<const QGridLayout*>(layout);
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        if (QWidget* widget = item->widget()) {
            QRect cells;
            if (grid != nullptr) {
                int row = 0;
                int column = 0;
                int rowSpan = 0;
                int columnSpan = 0;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                cells = QRect(column, row, columnSpan, rowSpan);
            }
            widgets.append({ widget, grid, cells, item->alignment() != Qt::Alignment() });
        } else if (const QLayout* inner = item->layout()) {
            addLaidOut(inner, widgets);
        }
    }
}

// Whether a grid put both in one cell with one of them aligned in it: a panel
// laid over a map on purpose. Two that both fill their cell hide each other.
bool laidOverInOneCell(const LaidOut& first, const LaidOut& second)
{
    return first.grid != nullptr && first.grid == second.grid && first.cells.intersects(second.cells)
        && (first.aligned || second.aligned);
}

enum class FocusLook { shown, notShown, notTaken, gone };

// Whether `control` still lives and shows in `window`: the event loop run
// while looking may delete a control, hide it or move it to another window.
bool showsIn(const QPointer<QWidget>& control, const QWidget* window)
{
    return !control.isNull() && control->isVisible() && window->isAncestorOf(control);
}

// How `control` shows that it has the keyboard, looked at where it stands. A
// page that moves it meanwhile (a widget beside it shown late, a navigation
// rebuilt) has it looked at again where it went.
FocusLook focusLookOf(const QPointer<QWidget>& control, QWidget* window)
{
    constexpr int looks = 3;
    for (int look = 0; look < looks; ++look) {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        scrollIntoView(control);
        settleLayouts();
        if (!showsIn(control, window)) {
            return FocusLook::gone;
        }
        const QRect area = indicationArea(control, window);
        const QImage without = paintedArea(window, area);
        control->setFocus(Qt::TabFocusReason);
        if (!control->hasFocus()) {
            return FocusLook::notTaken;
        }
        if (changesWithFocus(control, window, area, without)) {
            return FocusLook::shown;
        }
        if (!showsIn(control, window)) {
            return FocusLook::gone;
        }
        if (indicationArea(control, window) == area) {
            return FocusLook::notShown;
        }
    }
    return FocusLook::notShown;
}

} // namespace

void scrollIntoView(QWidget* widget)
{
    for (QWidget* owner = widget->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(owner)) {
            scroll->ensureWidgetVisible(widget, 2 * ringMargin, 2 * ringMargin);
        }
    }
}

bool showsWhole(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect shown = window->rect();
    for (const QWidget* owner = widget->parentWidget(); owner != nullptr && owner != window;
         owner = owner->parentWidget()) {
        shown &= QRect(owner->mapTo(window, QPoint(0, 0)), owner->size());
    }
    return widget->isVisible() && shown.contains(area);
}

// Where every shown widget of every window stands.
QList<QRect> shownGeometries()
{
    QList<QRect> geometries;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        geometries.append(window->geometry());
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible()) {
                geometries.append(widget->geometry());
            }
        }
    }
    return geometries;
}

void settleLayouts()
{
    // A layout that changes a widget's size asks its parent for another layout
    // in its turn, which a busy machine may leave for the next round: rounds go
    // on until one moves nothing after the first two.
    constexpr int leastRounds = 2;
    constexpr int mostRounds = 20;
    QList<QRect> before = shownGeometries();
    for (int round = 1; round <= mostRounds; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> after = shownGeometries();
        if (round >= leastRounds && after == before) {
            return;
        }
        before = std::move(after);
    }
}

QStringList clippedTextsOf(QWidget* root)
{
    // Measure what will show, not the geometry of a moment ago.
    settleLayouts();
    QStringList clipped;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty() && !labelFits(label)) {
            clipped << label->text();
        }
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && showsText(button) && button->sizeHint().width() > button->width()) {
            clipped << button->text();
        }
    }
    return clipped;
}

QStringList overlapsOf(QWidget* root)
{
    settleLayouts();
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents.prepend(root);
    QStringList overlaps;
    for (const QWidget* parent : std::as_const(parents)) {
        if (!parent->isVisible() || parent->layout() == nullptr) {
            continue;
        }
        QList<LaidOut> placed;
        addLaidOut(parent->layout(), placed);
        placed.removeIf([](const LaidOut& laidOut) {
            return !laidOut.widget->isVisible() || laidOut.widget->isWindow();
        });
        for (qsizetype first = 0; first < placed.size(); ++first) {
            for (qsizetype second = first + 1; second < placed.size(); ++second) {
                if (placed[first].widget->geometry().intersects(placed[second].widget->geometry())
                    && !laidOverInOneCell(placed[first], placed[second])) {
                    overlaps << describe(placed[first].widget) + u" and " + describe(placed[second].widget);
                }
            }
        }
    }
    return overlaps;
}

bool showsFocus(QWidget* control)
{
    return focusLookOf(control, control->window()) == FocusLook::shown;
}

QStringList layoutFaults(QWidget* root)
{
    QStringList faults;
    for (const QString& text : clippedTextsOf(root)) {
        faults << u"text does not fit: " + text;
    }
    for (const QString& pair : overlapsOf(root)) {
        faults << u"overlaps: " + pair;
    }
    QWidget* window = root->window();
    if (!window->isActiveWindow()) {
        faults << QStringLiteral("the window is not active: the focus cannot be seen");
        return faults;
    }
    const QPointer<QWidget> focusedBefore = QApplication::focusWidget();
    // Waiting for a focus look runs the event loop, where a screen may replace
    // some of its widgets: each is looked at only while it still lives.
    QList<QPointer<QWidget>> controls { root };
    for (QWidget* child : root->findChildren<QWidget*>()) {
        controls.append(child);
    }
    for (const QPointer<QWidget>& control : std::as_const(controls)) {
        if (control.isNull() || !isTabControl(control)) {
            continue;
        }
        if (focusLookOf(control, window) == FocusLook::notShown) {
            faults << u"no visible focus: " + describe(control);
        }
    }
    if (focusedBefore) {
        focusedBefore->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    return faults;
}

} // namespace dovrenta::test

#include "shared/widgets/modal_bottom_sheet.h"

#include "core/utils/detached.h"
#include "shared/theme/theme_colors.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/app_screen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr int cornerRadius = 28;
// Room kept around a control scrolled into view, for its focus ring.
constexpr int focusRingRoom = 6;
constexpr char noTypedInputProperty[] = "dvNoTypedInput";

// Whether Tab may stop on `widget`: a plain scroll area only holds the
// controls that Tab reaches.
bool isTabStop(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
        && !widget->focusProxy() && !widget->inherits("QScrollArea");
}

// A field takes typing or a choice; buttons are no fields.
bool takesInput(const QWidget* widget)
{
    return !qobject_cast<const QAbstractButton*>(widget);
}

void selectText(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        spin->selectAll();
    }
}

// Whether the user has typed into `field` since its text was last set.
bool holdsTypedInput(const QWidget* field)
{
    if (field->property(noTypedInputProperty).toBool()) {
        return false;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        return line->isModified();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) {
        return !plain->isReadOnly() && plain->document()->isModified();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(field)) {
        return !rich->isReadOnly() && rich->document()->isModified();
    }
    return false;
}

} // namespace

// The panel: sheet colour, rounded top corners, a drag handle above the
// content; as a dialog, rounded all round and without the handle. The content
// scrolls when the panel is lower than it; the keyboard goes past the scroll
// area to the content's controls, and Tab scrolls the one it reaches into view.
class SheetPanel final : public QWidget {
public:
    SheetPanel(QWidget* content, bool dialog, QWidget* parent)
        : QWidget(parent)
        , dialog_(dialog)
        , content_(content)
        , scroll_(new QScrollArea)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 12, 0, 0);
        layout->setSpacing(8);
        if (!dialog_) {
            handle_ = new QWidget;
            handle_->setFixedSize(36, 4);
            handle_->setObjectName(QStringLiteral("sheetHandle"));
            layout->addWidget(handle_, 0, Qt::AlignHCenter);
        }
        scroll_->setObjectName(QStringLiteral("sheetScroll"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setWidget(content);
        layout->addWidget(scroll_, 1);
    }

    // Where the content's size hint changes: its layout, or the content
    // itself when it has none, asks the viewport to lay it out again.
    QWidget* contentHolder() const { return scroll_->viewport(); }

    // Scrolls the content so that `widget` in it shows whole, with room for its focus ring.
    void scrollIntoView(QWidget* widget)
    {
        scroll_->ensureWidgetVisible(widget, focusRingRoom, focusRingRoom);
    }

    // The panel's height that shows the whole content `width` px wide.
    int heightFor(int width) const
    {
        const QMargins margins = layout()->contentsMargins();
        const int handle = handle_ ? handle_->height() + layout()->spacing() : 0;
        const int content
            = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
        return margins.top() + handle + content + margins.bottom();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = rect();
        path.addRoundedRect(dialog_ ? box : box.adjusted(0, 0, 0, cornerRadius), cornerRadius, cornerRadius);
        painter.fillPath(path, colors.sheet);
        if (!handle_) {
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.onSurfaceVariant);
        painter.setOpacity(0.4);
        painter.drawRoundedRect(QRectF(handle_->geometry()), 2, 2);
    }

private:
    bool dialog_;
    QWidget* content_;
    QScrollArea* scroll_;
    QWidget* handle_ = nullptr;
};

ModalBottomSheet* ModalBottomSheet::open(
    QWidget* host, QWidget* content, double heightFraction, bool fixedHeight, int maxWidth)
{
    return openWith(host, content,
        { .heightFraction = heightFraction, .fixedHeight = fixedHeight, .maxWidth = maxWidth });
}

ModalBottomSheet* ModalBottomSheet::openAtRight(QWidget* host, QWidget* content, QSize maxSize, int margin)
{
    return openWith(host, content, { .rightDialogSize = maxSize, .margin = margin });
}

ModalBottomSheet* ModalBottomSheet::openWith(QWidget* host, QWidget* content, Placement placement)
{
    QWidget* window = host->window();
    QWidget* opener = QApplication::focusWidget();
    if (!opener || opener->window() != window) {
        opener = window->focusWidget();
    }
    auto* sheet = new ModalBottomSheet(window, content, placement);
    sheet->opener_ = openerOf(opener);
    // What the sheet's controls lead to belongs to the page it was opened
    // from: when the router takes that page away, the sheet goes with it, once
    // the page's destruction is over (a window that goes takes its sheets along).
    if (QWidget* page = pageOf(host)) {
        connect(page, &QObject::destroyed, sheet, &QWidget::close, Qt::QueuedConnection);
    }
    sheet->show();
    sheet->raise();
    sheet->focusFirstField();
    return sheet;
}

QWidget* ModalBottomSheet::pageOf(QWidget* host)
{
    for (QWidget* widget = host; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<AppScreen*>(widget) || qobject_cast<AppPage*>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

ModalBottomSheet::ModalBottomSheet(QWidget* window, QWidget* content, Placement placement)
    : QWidget(window)
    , panel_(new SheetPanel(content, placement.rightDialogSize.has_value(), this))
    , placement_(placement)
{
    setObjectName(QString::fromLatin1(objectNameForTests));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
    // Shortcuts outside the sheet are stopped on their way (QEvent::Shortcut).
    qApp->installEventFilter(this);
    focusWatch_ = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusInside(now); });
    placePanel();
}

QWidget* ModalBottomSheet::panel() const
{
    return panel_;
}

ModalBottomSheet::~ModalBottomSheet()
{
    disconnect(focusWatch_);
    qApp->removeEventFilter(this);
    if (parentWidget()) {
        parentWidget()->removeEventFilter(this);
    }
}

ModalBottomSheet::Opener ModalBottomSheet::openerOf(QWidget* widget)
{
    if (!widget) {
        return {};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return { widget, widget->metaObject()->className(), widget->objectName(), widget->accessibleName(),
        button ? button->text() : QString(), widget->mapTo(widget->window(), QPoint()) };
}

QList<QWidget*> ModalBottomSheet::tabStops() const
{
    QList<QWidget*> stops;
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && isTabStop(widget)) {
            stops.append(widget);
        }
    }
    return stops;
}

bool ModalBottomSheet::isTopmost() const
{
    const QObjectList& siblings = parentWidget()->children();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        auto* sheet = qobject_cast<ModalBottomSheet*>(*it);
        if (sheet && sheet->isVisible() && !sheet->closing_) {
            return sheet == this;
        }
    }
    return false;
}

bool ModalBottomSheet::focusNextPrevChild(bool next)
{
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(Qt::TabFocusReason);
        return true;
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalBottomSheet::keepFocusInside(QWidget* now)
{
    if (!now || closing_ || !isVisible()) {
        return;
    }
    if (isAncestorOf(now)) {
        lastFocus_ = now;
        panel_->scrollIntoView(now);
        return;
    }
    if (now->window() != window() || now == this || !isTopmost()) {
        return;
    }
    if (lastFocus_ && lastFocus_->isVisible() && lastFocus_->isEnabled()) {
        lastFocus_->setFocus(Qt::OtherFocusReason);
    } else {
        focusFirstField();
    }
}

bool ModalBottomSheet::blocksShortcut(QObject* receiver) const
{
    QList<QWidget*> owners;
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) {
        if (auto* owner = qobject_cast<QWidget*>(shortcut->parent())) {
            owners.append(owner);
        }
    } else if (auto* action = qobject_cast<QAction*>(receiver)) {
        for (QObject* object : action->associatedObjects()) {
            if (auto* owner = qobject_cast<QWidget*>(object)) {
                owners.append(owner);
            }
        }
    }
    bool behind = false;
    for (const QWidget* owner : owners) {
        if (owner == this || isAncestorOf(owner)) {
            return false;
        }
        behind = behind || owner->window() == window();
    }
    return behind && isVisible() && isTopmost();
}

void ModalBottomSheet::focusFirstField()
{
    // The content's first field takes the keyboard, its text selected, rather
    // than a close or other command button in its header; a content of
    // buttons only gives it to its first control, and one without controls to
    // the sheet itself.
    const QList<QWidget*> stops = tabStops();
    const auto field = std::find_if(stops.begin(), stops.end(), takesInput);
    if (field != stops.end()) {
        (*field)->setFocus(Qt::TabFocusReason);
        selectText(*field);
        return;
    }
    (stops.isEmpty() ? static_cast<QWidget*>(this) : stops.first())->setFocus(Qt::TabFocusReason);
}

void ModalBottomSheet::placePanel()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    if (const std::optional<QSize> size = placement_.rightDialogSize) {
        const int margin = placement_.margin;
        const int width = std::min(window->width() - 2 * margin, size->width());
        const int height = std::min(window->height() - 2 * margin, size->height());
        panel_->setGeometry(window->width() - margin - width, (window->height() - height) / 2, width, height);
        return;
    }
    const int width = std::min(window->width(), placement_.maxWidth);
    const int maxHeight = int(window->height() * placement_.heightFraction);
    const int wanted = placement_.fixedHeight ? maxHeight : std::min(maxHeight, panel_->heightFor(width));
    panel_->setGeometry((window->width() - width) / 2, window->height() - wanted, width, wanted);
}

bool ModalBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The window's new size, or content that grew or shrank since the panel
    // was placed (rows that replace a progress ring): the panel is placed
    // again. The application-wide watching brings the content's layout
    // requests here too.
    if ((watched == parentWidget() && event->type() == QEvent::Resize)
        || (watched == panel_->contentHolder() && event->type() == QEvent::LayoutRequest)) {
        placePanel();
    }
    // A sheet that stepped aside for a page over it (isHidden) leaves that page's shortcuts alone.
    if (event->type() == QEvent::Shortcut && !isHidden() && blocksShortcut(watched)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ModalBottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor scrim = ThemeColors::of(this).scrim;
    scrim.setAlphaF(0.32f);
    painter.fillRect(rect(), scrim);
}

void ModalBottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint())) {
        dismiss();
    }
}

bool ModalBottomSheet::dismissHolder(QWidget* content)
{
    ModalBottomSheet* sheet = holderOf(content);
    if (sheet) {
        sheet->dismiss();
    }
    return sheet != nullptr;
}

ModalBottomSheet* ModalBottomSheet::holderOf(QWidget* content)
{
    for (QWidget* widget = content; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* sheet = qobject_cast<ModalBottomSheet*>(widget)) {
            return sheet;
        }
    }
    return nullptr;
}

void ModalBottomSheet::setDiscardQuestion(QuestionDialog question)
{
    discardQuestion_ = std::move(question);
}

void ModalBottomSheet::setNoTypedInput(QWidget* field)
{
    field->setProperty(noTypedInputProperty, true);
}

bool ModalBottomSheet::hasTypedInput() const
{
    const QList<QWidget*> fields = panel_->findChildren<QWidget*>();
    return std::any_of(fields.begin(), fields.end(), holdsTypedInput);
}

void ModalBottomSheet::dismiss()
{
    detached(dismissAsking(this), "Asking before a sheet is closed");
}

QCoro::Task<> ModalBottomSheet::dismissAsking(QPointer<ModalBottomSheet> sheet)
{
    auto closing = closeAsking(std::move(sheet));
    co_await std::move(closing);
}

QCoro::Task<bool> ModalBottomSheet::closeAsking(QPointer<ModalBottomSheet> sheet)
{
    if (!sheet || sheet->asking_) {
        co_return false;
    }
    if (sheet->discardQuestion_ && sheet->hasTypedInput()) {
        sheet->asking_ = true;
        auto asking = askQuestion(sheet.data(), *sheet->discardQuestion_);
        const bool discard = co_await std::move(asking);
        if (!sheet) {
            co_return true;
        }
        sheet->asking_ = false;
        if (!discard) {
            co_return false;
        }
    }
    sheet->close();
    co_return true;
}

QCoro::Task<bool> ModalBottomSheet::closeAllAsking(QPointer<QWidget> window)
{
    for (;;) {
        if (!window) {
            co_return false;
        }
        QPointer<ModalBottomSheet> topmost;
        for (QObject* child : window->children()) {
            auto* sheet = qobject_cast<ModalBottomSheet*>(child);
            if (sheet && sheet->isVisible() && !sheet->closing_) {
                topmost = sheet;
            }
        }
        if (!topmost) {
            co_return true;
        }
        auto closing = closeAsking(topmost);
        const bool closed = co_await std::move(closing);
        if (!closed) {
            co_return false;
        }
    }
}

void ModalBottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* ModalBottomSheet::openerReplacement() const
{
    if (opener_.className.isEmpty() || (opener_.objectName.isEmpty() && opener_.accessibleName.isEmpty())) {
        return nullptr;
    }
    QWidget* nearest = nullptr;
    int nearestDistance = 0;
    for (QWidget* widget : parentWidget()->findChildren<QWidget*>(opener_.objectName)) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (widget->metaObject()->className() != opener_.className
            || widget->accessibleName() != opener_.accessibleName
            || (button ? button->text() : QString()) != opener_.text || !isTabStop(widget)
            || isAncestorOf(widget)) {
            continue;
        }
        const int distance = (widget->mapTo(parentWidget(), QPoint()) - opener_.place).manhattanLength();
        if (!nearest || distance < nearestDistance) {
            nearest = widget;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void ModalBottomSheet::returnFocusToOpener()
{
    QWidget* opener = opener_.widget;
    if (!opener || !opener->isVisible() || !opener->isEnabled()) {
        opener = openerReplacement();
    }
    if (opener) {
        opener->setFocus(Qt::OtherFocusReason);
    }
}

void ModalBottomSheet::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    // Before the screen behind hears of the close, so that what it does next
    // with the keyboard comes after.
    returnFocusToOpener();
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace dovrenta

#include "moc_modal_bottom_sheet.cpp"

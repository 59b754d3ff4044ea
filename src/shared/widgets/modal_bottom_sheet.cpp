#include "shared/widgets/modal_bottom_sheet.h"

#include "app/theme/theme_colors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int cornerRadius = 28;

// The panel: sheet colour, rounded top corners, a drag handle above the
// content; as a dialog, rounded all round and without the handle.
class SheetPanel : public QWidget {
public:
    SheetPanel(QWidget* content, bool dialog, QWidget* parent)
        : QWidget(parent)
        , dialog_(dialog)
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
        layout->addWidget(content, 1);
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
    QWidget* handle_ = nullptr;
};

} // namespace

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
    auto* sheet = new ModalBottomSheet(window, content, placement);
    sheet->show();
    sheet->raise();
    sheet->focusFirstField();
    return sheet;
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
    placePanel();
}

void ModalBottomSheet::focusFirstField()
{
    // The content's first field takes the keyboard rather than a close or
    // other command button in its header; a content of buttons only gives it
    // to its first control, and one without controls to the sheet itself.
    QWidget* firstControl = nullptr;
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (!qobject_cast<QPushButton*>(widget) && !qobject_cast<QToolButton*>(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!firstControl) {
            firstControl = widget;
        }
    }
    (firstControl ? firstControl : this)->setFocus(Qt::TabFocusReason);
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
    const int wanted = placement_.fixedHeight ? maxHeight : std::min(maxHeight, panel_->sizeHint().height());
    panel_->setGeometry((window->width() - width) / 2, window->height() - wanted, width, wanted);
}

bool ModalBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placePanel();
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
        close();
    }
}

void ModalBottomSheet::dismissHolder(QWidget* content)
{
    for (QWidget* widget = content; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* sheet = qobject_cast<ModalBottomSheet*>(widget)) {
            sheet->close();
            return;
        }
    }
}

void ModalBottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalBottomSheet::closeEvent(QCloseEvent* event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace dovrenta

#include "shared/widgets/modal_bottom_sheet.h"

#include "app/theme/theme_colors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int maxPanelWidth = 640;
constexpr int cornerRadius = 28;

// The panel: sheet colour, rounded top corners, a drag handle above the content.
class SheetPanel : public QWidget {
public:
    explicit SheetPanel(QWidget* content, QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 12, 0, 0);
        layout->setSpacing(8);
        auto* handle = new QWidget;
        handle->setFixedSize(36, 4);
        handle->setObjectName(QStringLiteral("sheetHandle"));
        layout->addWidget(handle, 0, Qt::AlignHCenter);
        layout->addWidget(content, 1);
        handle_ = handle;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = rect();
        path.addRoundedRect(box.adjusted(0, 0, 0, cornerRadius), cornerRadius, cornerRadius);
        painter.fillPath(path, colors.sheet);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.onSurfaceVariant);
        painter.setOpacity(0.4);
        painter.drawRoundedRect(QRectF(handle_->geometry()), 2, 2);
    }

private:
    QWidget* handle_;
};

} // namespace

ModalBottomSheet* ModalBottomSheet::open(QWidget* host, QWidget* content, double heightFraction, bool fixedHeight)
{
    QWidget* window = host->window();
    auto* sheet = new ModalBottomSheet(window, content, heightFraction, fixedHeight);
    sheet->show();
    sheet->raise();
    // The content's first control takes the keyboard (the sheet itself when it has none).
    QWidget* first = sheet->nextInFocusChain();
    while (first != sheet
        && !(sheet->isAncestorOf(first) && first->isVisible() && first->isEnabled()
            && (first->focusPolicy() & Qt::TabFocus))) {
        first = first->nextInFocusChain();
    }
    first->setFocus();
    return sheet;
}

ModalBottomSheet::ModalBottomSheet(QWidget* window, QWidget* content, double heightFraction, bool fixedHeight)
    : QWidget(window)
    , panel_(new SheetPanel(content, this))
    , heightFraction_(heightFraction)
    , fixedHeight_(fixedHeight)
{
    setObjectName(QString::fromLatin1(objectNameForTests));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    window->installEventFilter(this);
    placePanel();
}

void ModalBottomSheet::placePanel()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int width = std::min(window->width(), maxPanelWidth);
    const int maxHeight = int(window->height() * heightFraction_);
    const int wanted = fixedHeight_ ? maxHeight : std::min(maxHeight, panel_->sizeHint().height());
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

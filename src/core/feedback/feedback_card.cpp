#include "core/feedback/feedback_card.h"

#include "core/feedback/feedback_message_text.h"

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int toastButtonSide = 30;
constexpr int snackBarButtonSide = 36;
constexpr int iconSide = 20;
constexpr int toastMaxLines = 4;
constexpr qreal cornerRadius = 12;

// The kind's icon, painted by itself so that no style sheet of the window can cover it.
class GlyphView final : public QWidget {
public:
    // `topOffset` lowers the icon so that it is centred on the first button.
    GlyphView(FeedbackGlyph glyph, int topOffset, QWidget* parent)
        : QWidget(parent)
        , icon_(feedbackGlyphIcon(glyph, Qt::white))
        , topOffset_(topOffset)
    {
        setFixedSize(iconSide, iconSide + topOffset);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        icon_.paint(&painter, QRect(0, topOffset_, iconSide, iconSide));
    }

private:
    QIcon icon_;
    int topOffset_;
};

} // namespace

FeedbackGlyph FeedbackCard::glyphOf(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::error:
        return FeedbackGlyph::errorOutline;
    case FeedbackKind::warning:
        return FeedbackGlyph::warningTriangle;
    case FeedbackKind::notice:
        return FeedbackGlyph::infoOutline;
    case FeedbackKind::info:
        break;
    }
    return FeedbackGlyph::checkCircle;
}

QColor FeedbackCard::colorOf(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::error:
        return QColor::fromRgba(0xFFB42318);
    case FeedbackKind::warning:
        return QColor::fromRgba(0xFF9A621B);
    case FeedbackKind::notice:
        return QColor::fromRgba(0xFF1F4E79);
    case FeedbackKind::info:
        break;
    }
    return QColor::fromRgba(0xFF153D30);
}

FeedbackCard::FeedbackCard(
    FeedbackKind kind, QString message, Form form, const FeedbackTextLookup& lookup, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , form_(form)
    , message_(std::move(message))
{
    setObjectName(
        form == Form::desktopToast ? QStringLiteral("desktop-app-toast") : QStringLiteral("app-snack-bar"));
    // The card paints its own background; a style sheet of the window must not paint over its parts.
    setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    setAccessibleName(message_);

    QFont messageFont = font();
    messageFont.setPixelSize(13);
    messageFont.setBold(true);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);

    const bool toast = form == Form::desktopToast;
    const int side = toast ? toastButtonSide : snackBarButtonSide;

    const int iconOffset = (side - iconSide) / 2;
    auto* icon = new GlyphView(glyphOf(kind), iconOffset, this);
    text_ = new FeedbackMessageText(message_, toast ? toastMaxLines : 0, Qt::white, this);
    text_->setFont(messageFont);

    const auto translate = [&lookup](const char* key, const char* fallback) {
        const QString english = QString::fromLatin1(fallback);
        return lookup ? lookup(QString::fromLatin1(key), english) : english;
    };
    if (kind == FeedbackKind::error) {
        copyButton_ = makeButton(translate("common.copy", "Copy"), FeedbackGlyph::copy, side);
        copyButton_->setObjectName(QStringLiteral("copyButton"));
        connect(copyButton_, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(message_); });
    }
    closeButton_ = makeButton(translate("common.close", "Close"), FeedbackGlyph::close, side);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton_, &QToolButton::clicked, this, &FeedbackCard::closeRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(toast ? QMargins(14, 8, 8, 8) : QMargins(16, 8, 8, 8));
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignTop);
    // Centres the first line of text on the icon.
    const int lineOffset = iconOffset + std::max(0, (iconSide - text_->fontMetrics().lineSpacing()) / 2);
    text_->setContentsMargins(0, lineOffset, 0, 0);
    row->addWidget(text_, 1, Qt::AlignTop);
    if (toast) {
        row->setSpacing(6);
        if (copyButton_ != nullptr) {
            row->addWidget(copyButton_, 0, Qt::AlignTop);
        }
        row->addWidget(closeButton_, 0, Qt::AlignTop);
        setFixedWidth(toastWidth);
    } else {
        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(2);
        if (copyButton_ != nullptr) {
            buttons->addWidget(copyButton_);
        }
        buttons->addWidget(closeButton_);
        buttons->addStretch();
        row->addLayout(buttons);
    }
}

QToolButton* FeedbackCard::makeButton(const QString& label, FeedbackGlyph glyph, int side)
{
    auto* button = new QToolButton(this);
    button->setIcon(feedbackGlyphIcon(glyph, Qt::white));
    button->setIconSize(QSize(side * 3 / 5, side * 3 / 5));
    button->setFixedSize(side, side);
    // Shown as it is, even where it looks like markup (the theme's plainToolTip lies above this library).
    button->setToolTip(
        Qt::mightBeRichText(label) ? Qt::convertFromPlainText(label, Qt::WhiteSpaceNormal) : label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: %1px; padding: 0; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 36); }"
        "QToolButton:pressed { background: rgba(255, 255, 255, 64); }"
        "QToolButton:focus { background: rgba(255, 255, 255, 48); }")
                              .arg(side / 2));
    return button;
}

void FeedbackCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(kind_));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void FeedbackCard::mousePressEvent(QMouseEvent* event)
{
    if (form_ == Form::snackBar && event->button() == Qt::LeftButton) {
        swipeStart_ = std::make_pair(qRound(event->globalPosition().x()), x());
    }
    // The press stays with the message: it must not reach the window behind it.
    event->accept();
}

void FeedbackCard::mouseMoveEvent(QMouseEvent* event)
{
    if (swipeStart_) {
        move(swipeStart_->second + qRound(event->globalPosition().x()) - swipeStart_->first, y());
    }
    QWidget::mouseMoveEvent(event);
}

void FeedbackCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (swipeStart_) {
        const int travelled = x() - swipeStart_->second;
        move(swipeStart_->second, y());
        swipeStart_.reset();
        if (std::abs(travelled) > width() / 3) {
            Q_EMIT closeRequested();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace dovrenta

#include "moc_feedback_card.cpp"

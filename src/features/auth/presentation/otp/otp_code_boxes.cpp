/*
 * Shows a one-time code as a row of painted boxes, while a tiny, invisible line edit receives the
 * keyboard input. A change of its text passes through followInput(), which reduces it to the
 * code's digits, stores them in code_, starts the mark animations and emits codeChanged. The
 * animations write their progress to marks_, and paintEvent() draws from code_ and marks_ without
 * reading the line edit.
 */
#include "features/auth/presentation/otp/otp_code_boxes.h"

#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/painted_font.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

namespace dovrenta {

namespace {

constexpr int digitPixelSize = 24;

// Narrower than QChar::isDigit(), which also accepts digits of other scripts.
bool isAsciiDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

// The digits of `text`, at most the first six.
QString codeDigits(const QString& text)
{
    // "12a 34-5678" gives "123456", so a pasted code may contain spaces or dashes.
    QString digits;
    for (const QChar character : text) {
        if (isAsciiDigit(character)) {
            digits.append(character);
            if (digits.size() == OtpCodeBoxes::length) {
                break;
            }
        }
    }
    return digits;
}

// An amount of 0 gives `from`, 1 gives `to`; a channel going from 0.2 to 0.6 is 0.4 at 0.5.
QColor mix(const QColor& from, const QColor& to, qreal amount)
{
    const auto channel = [amount](qreal a, qreal b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
        float(channel(from.greenF(), to.greenF())), float(channel(from.blueF(), to.blueF())),
        float(channel(from.alphaF(), to.alphaF())));
}

} // namespace

OtpCodeBoxes::OtpCodeBoxes(QWidget* parent)
    : QWidget(parent)
    , input_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("otpCodeBoxes"));
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(input_);

    // The input only carries the keyboard; the boxes show what it holds.
    input_->setObjectName(QStringLiteral("otpCodeInput"));
    // Kept at one pixel instead of hidden, because a hidden widget cannot hold the keyboard focus.
    input_->setFixedSize(1, 1);
    input_->move(0, 0);
    input_->setFrame(false);
    input_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: transparent; border: none; padding: 0px; "
                       "min-height: 0px; "
                       "selection-background-color: transparent; selection-color: transparent; }"));
    // A hint for on-screen keyboards that filters nothing; followInput() does that.
    input_->setInputMethodHints(Qt::ImhDigitsOnly);
    input_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(input_, &QLineEdit::textChanged, this, &OtpCodeBoxes::followInput);
    // Focus events go to the line edit, so the boxes learn of them through this filter.
    input_->installEventFilter(this);

    for (int index = 0; index < length; ++index) {
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(markAnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& value) {
            marks_[std::size_t(index)] = value.toReal();
            update();
        });
        animations_[std::size_t(index)] = animation;
    }
}

bool OtpCodeBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        animateMarks();
    }
    return QWidget::eventFilter(watched, event);
}

void OtpCodeBoxes::clear()
{
    // Goes through textChanged, so clearing a code that is not empty also emits codeChanged.
    input_->clear();
}

void OtpCodeBoxes::focusInput()
{
    input_->setFocus(Qt::OtherFocusReason);
}

// Lets a parent pass on a key pressed elsewhere. Returns false for keys other than a digit,
// Backspace or Paste, which stay with the caller. The focus moves first, so the following keys
// arrive directly.
bool OtpCodeBoxes::takeKeyPress(QKeyEvent* event)
{
    const bool digit = event->text().size() == 1 && isAsciiDigit(event->text().front());
    if (!digit && event->key() != Qt::Key_Backspace && !event->matches(QKeySequence::Paste)) {
        return false;
    }
    focusInput();
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
        quint16(event->count()));
    QCoreApplication::sendEvent(input_, &forwarded);
    return true;
}

QSize OtpCodeBoxes::sizeHint() const
{
    return { length * 52 + (length - 1) * boxGap, boxHeight };
}

QSize OtpCodeBoxes::minimumSizeHint() const
{
    return { length * 36 + (length - 1) * boxGap, boxHeight };
}

void OtpCodeBoxes::followInput(const QString& text)
{
    const QString digits = codeDigits(text);
    // Signals are blocked because setText() would call this method again.
    if (text != digits) {
        const QSignalBlocker blocker(input_);
        input_->setText(digits);
        input_->setCursorPosition(int(digits.size()));
    }
    // A letter typed after "12" is removed above and leaves the code unchanged, so no signal goes
    // out.
    if (digits != code_) {
        code_ = digits;
        animateMarks();
        update();
        Q_EMIT codeChanged(code_);
    }
}

void OtpCodeBoxes::animateMarks()
{
    for (int index = 0; index < length; ++index) {
        // The mark shows where the next digit goes, and so where the keyboard is.
        const qreal target = input_->hasFocus() && index == markedIndex() ? 1.0 : 0.0;
        QVariantAnimation* animation = animations_[std::size_t(index)];
        // A mark already at its target or moving there is left alone, as a restart would begin its
        // easing again. Others start from their present value, so a reversed fade does not jump.
        const bool heading = animation->state() == QAbstractAnimation::Running
            ? animation->endValue().toReal() == target
            : marks_[std::size_t(index)] == target;
        if (!heading) {
            animation->stop();
            animation->setStartValue(marks_[std::size_t(index)]);
            animation->setEndValue(target);
            animation->start();
        }
    }
}

void OtpCodeBoxes::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(paintedFont(this, digitPixelSize, QFont::Bold));

    const qreal boxWidth = (width() - (length - 1) * boxGap) / qreal(length);
    for (int index = 0; index < length; ++index) {
        const qreal mark = marks_[std::size_t(index)];
        const qreal border = 1.0 + mark;
        const QRectF box(index * (boxWidth + boxGap), 0, boxWidth, boxHeight);
        // The pen is centred on the outline. Insetting by half the border, 1 px for a full mark's
        // 2 px, keeps the stroke inside the box.
        const QRectF outline = box.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setPen(QPen(mix(colors.outlineVariant, colors.primary, mark), border));
        painter.setBrush(colors.field);
        painter.drawRoundedRect(outline, ThemeMetrics::fieldRadius, ThemeMetrics::fieldRadius);
        if (index < code_.size()) {
            painter.setPen(colors.onSurface);
            painter.drawText(box, Qt::AlignCenter, code_.at(index));
        }
    }
}

void OtpCodeBoxes::mousePressEvent(QMouseEvent* event)
{
    // A click on any box focuses the input without moving the cursor to that box.
    focusInput();
    event->accept();
}

} // namespace dovrenta

#include "moc_otp_code_boxes.cpp"

/*
 * Builds the application's dialogs and lets coroutines wait for their answer. newThemedDialog
 * makes the empty surface, newQuestionDialog fills it with a title, a message and buttons, and
 * showDialog opens a dialog, waits for its end and schedules its deletion. askQuestion chains
 * these into a single yes or no. A dialog that is built but never passed to showDialog stays with
 * its parent or the caller.
 */
#include "shared/theme/dialog_parts.h"

#include "core/utils/signal_or_destroyed.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/window_translucency.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int dialogWidth = 420;
constexpr qreal dialogRadius = 18;

// A dialog drawn as the theme's sheet surface with a hairline edge, without
// the window system's frame: rounded where the window system shows
// see-through corners, square where it would paint them black.
class SurfaceDialog final : public QDialog {
public:
    // The radius is settled once here, and both the see-through background and the painting follow
    // from it: a radius of 0 means an opaque window with square corners.
    explicit SurfaceDialog(QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
        , radius_(windowSystemDrawsTranslucency() ? dialogRadius : 0)
    {
        setAttribute(Qt::WA_TranslucentBackground, radius_ > 0);
        // The theme's square dialog background stays off this one.
        setProperty("dvSurface", QStringLiteral("dialog"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint, so an open dialog takes on a new theme when it is repainted.
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(colors.sheet);
        // Half a pixel in on each side, the 1 px pen covers whole pixels at the dialog's edge
        // instead of being cut in half by it.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    qreal radius_;
};

} // namespace

QDialog* newThemedDialog(QWidget* parent, const char* objectName, const QString& title)
{
    auto* dialog = new SurfaceDialog(parent);
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(dialogWidth);
    dialog->setMaximumWidth(dialogWidth + 120);
    auto* layout = new QVBoxLayout(dialog);
    const int margin = 3 * ThemeMetrics::spacing;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2 * ThemeMetrics::spacing);
    return dialog;
}

QLabel* dialogTitle(const QString& text)
{
    return wrappedLabel(text, TextStyle::titleLarge, TextTone::normal);
}

QLabel* dialogMessage(const QString& text)
{
    return wrappedLabel(text, TextStyle::bodyMedium, TextTone::variant);
}

QPushButton* dialogButton(const QString& text, const char* objectName, ButtonStyle style)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    setButtonStyle(button, style);
    return button;
}

QDialog* newQuestionDialog(QWidget* parent, const QuestionDialog& question)
{
    QDialog* dialog = newThemedDialog(parent, question.objectName, question.title);
    // Relies on newThemedDialog installing a QVBoxLayout; the cast is unchecked, so the two have
    // to change together.
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    layout->addWidget(dialogTitle(question.title));
    layout->addWidget(dialogMessage(question.message));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(ThemeMetrics::spacing);
    // The stretch takes the spare width and pushes the buttons to the right.
    actions->addStretch(1);
    QPushButton* reject = dialogButton(question.rejectLabel, question.rejectName, ButtonStyle::text);
    QPushButton* accept = dialogButton(question.acceptLabel, question.acceptName, ButtonStyle::filled);
    accept->setDefault(true);
    // A notice has nothing to reject: its one button closes it.
    reject->setVisible(!question.rejectLabel.isEmpty());
    actions->addWidget(reject);
    actions->addWidget(accept);
    layout->addLayout(actions);
    QObject::connect(reject, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

// Both parameters are taken by value, so they live in the coroutine while it waits. If the context
// is destroyed during that time, its child dialog goes too and the answer is false.
QCoro::Task<bool> askQuestion(QPointer<QWidget> context, QuestionDialog question)
{
    if (!context) {
        co_return false;
    }
    auto showing = showDialog(newQuestionDialog(context, question));
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<int> showDialog(QDialog* dialog)
{
    // Turns null if the dialog is destroyed while this waits, for instance with its parent, so the
    // raw pointer is not used after that.
    QPointer<QDialog> guard(dialog);
    dialog->open();
    SignalOrDestroyed finished(dialog, &QDialog::finished);
    const auto result = co_await finished;
    if (guard) {
        // Not deleted directly, because this can resume from inside the dialog's own finished
        // signal; deletion waits for the event loop.
        guard->deleteLater();
    }
    // An empty result means the dialog was destroyed before it finished; otherwise the signal's
    // first argument is the result code.
    co_return result ? std::get<0>(*result) : int(QDialog::Rejected);
}

} // namespace dovrenta

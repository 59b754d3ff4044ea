#include "shared/widgets/confirmation_dialog.h"

#include "app/theme/theme_style.h"
#include "core/permissions/permission_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int dialogWidth = 420;

QLabel* wrappedLabel(const QString& text, TextStyle style, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style, tone);
    return label;
}

QPushButton* dialogButton(const QString& text, const char* name, ButtonStyle style)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    setButtonStyle(button, style);
    return button;
}

} // namespace

QCoro::Task<bool> showConfirmationDialog(QPointer<QWidget> context, ConfirmationTexts texts)
{
    if (!context) {
        co_return false;
    }
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QLatin1String(confirmationDialogName));
    dialog->setWindowTitle(texts.title);
    dialog->setMinimumWidth(dialogWidth);
    auto* layout = new QVBoxLayout(dialog);
    const int margin = 3 * ThemeMetrics::spacing;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2 * ThemeMetrics::spacing);
    layout->addWidget(wrappedLabel(texts.title, TextStyle::titleLarge, TextTone::normal));
    layout->addWidget(wrappedLabel(texts.message, TextStyle::bodyMedium, TextTone::variant));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(ThemeMetrics::spacing);
    actions->addStretch(1);
    QPushButton* cancel = dialogButton(texts.cancelLabel, confirmationCancelName, ButtonStyle::text);
    QPushButton* confirm = dialogButton(texts.confirmLabel, confirmationConfirmName, ButtonStyle::filled);
    confirm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}

} // namespace dovrenta

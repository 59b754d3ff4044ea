#include "core/permissions/permission_dialogs.h"

#include "app/theme/app_icons.h"
#include "app/theme/theme_style.h"
#include "core/utils/signal_or_destroyed.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int dialogWidth = 420;

QDialog* newDialog(QWidget* context, const char* name, const QString& title)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(dialogWidth);
    dialog->setMaximumWidth(dialogWidth + 120);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(3 * ThemeMetrics::spacing, 3 * ThemeMetrics::spacing, 3 * ThemeMetrics::spacing,
                               3 * ThemeMetrics::spacing);
    layout->setSpacing(2 * ThemeMetrics::spacing);
    return dialog;
}

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::titleLarge);
    return label;
}

QLabel* messageLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextStyle(label, TextStyle::bodyMedium, TextTone::variant);
    return label;
}

QPushButton* button(const QString& text, const char* name, ButtonStyle style, QWidget* parent)
{
    auto* pushButton = new QPushButton(text, parent);
    pushButton->setObjectName(QLatin1String(name));
    setButtonStyle(pushButton, style);
    return pushButton;
}

} // namespace

QCoro::Task<int> showDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->open();
    SignalOrDestroyed finished(dialog, &QDialog::finished);
    const auto result = co_await finished;
    if (guard) {
        guard->deleteLater();
    }
    co_return result ? std::get<0>(*result) : int(QDialog::Rejected);
}

QCoro::Task<bool> PermissionDialogs::showExplanation(QPointer<QWidget> context, PermissionExplanation texts)
{
    if (!context) {
        co_return false;
    }
    QDialog* dialog = newDialog(context, explanationDialogName, texts.title);
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(ThemeMetrics::spacing);
    titleRow->addWidget(titleLabel(texts.title, dialog), 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QLatin1String(closeButtonName));
    close->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
    close->setToolTip(texts.closeTooltip);
    close->setAccessibleName(texts.closeTooltip);
    close->setAutoRaise(true);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    layout->addWidget(messageLabel(texts.message, dialog));

    QPushButton* allow = button(texts.allowLabel, allowButtonName, ButtonStyle::filled, dialog);
    allow->setDefault(true);
    layout->addWidget(allow);

    QObject::connect(allow, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    const int result = co_await showDialog(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> PermissionDialogs::showBlockedPrompt(QPointer<QWidget> context, PermissionBlockedPrompt texts)
{
    if (!context) {
        co_return false;
    }
    QDialog* dialog = newDialog(context, blockedDialogName, texts.title);
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    layout->addWidget(titleLabel(texts.title, dialog));
    layout->addWidget(messageLabel(texts.message, dialog));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(ThemeMetrics::spacing);
    actions->addStretch(1);
    QPushButton* cancel = button(texts.cancelLabel, cancelButtonName, ButtonStyle::text, dialog);
    QPushButton* openSettings = button(texts.openSettingsLabel, openSettingsButtonName, ButtonStyle::filled, dialog);
    openSettings->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(openSettings);
    layout->addLayout(actions);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(openSettings, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await showDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace dovrenta

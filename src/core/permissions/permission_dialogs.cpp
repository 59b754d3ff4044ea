#include "core/permissions/permission_dialogs.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/dialog_parts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

QCoro::Task<bool> PermissionDialogs::showExplanation(QPointer<QWidget> context, PermissionExplanation texts)
{
    if (!context) {
        co_return false;
    }
    QDialog* dialog = newThemedDialog(context, explanationDialogName, texts.title);
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(ThemeMetrics::spacing);
    titleRow->addWidget(dialogTitle(texts.title), 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(QLatin1String(closeButtonName));
    close->setIcon(AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant));
    close->setToolTip(plainToolTip(texts.closeTooltip));
    close->setAccessibleName(texts.closeTooltip);
    close->setAutoRaise(true);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    layout->addWidget(dialogMessage(texts.message));

    QPushButton* allow = dialogButton(texts.allowLabel, allowButtonName, ButtonStyle::filled);
    allow->setDefault(true);
    layout->addWidget(allow);

    QObject::connect(allow, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    auto showing = showDialog(dialog);
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<bool> PermissionDialogs::showBlockedPrompt(
    QPointer<QWidget> context, PermissionBlockedPrompt texts)
{
    auto asking = askQuestion(context,
        { blockedDialogName, texts.title, texts.message, cancelButtonName, texts.cancelLabel,
            openSettingsButtonName, texts.openSettingsLabel });
    co_return co_await std::move(asking);
}

QCoro::Task<bool> PermissionDialogs::showNoCamera(QPointer<QWidget> context, NoCameraNotice texts)
{
    auto asking = askQuestion(context,
        { noCameraDialogName, texts.title, texts.message, cancelButtonName, texts.cancelLabel,
            useFileButtonName, texts.useFileLabel });
    co_return co_await std::move(asking);
}

} // namespace dovrenta

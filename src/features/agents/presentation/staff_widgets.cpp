#include "features/agents/presentation/staff_widgets.h"

#include "app/theme/theme_style.h"
#include "features/agents/data/agents_repository.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace dovrenta {

QString staffAvatarLetter(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1);
}

QToolButton* namedToolButton(const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

QWidget* staffHeading(const QString& title, const QString& subtitle)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(wrappedLabel(title, TextStyle::titleMedium));
    column->addWidget(wrappedLabel(subtitle, TextStyle::bodySmall, TextTone::variant));
    return box;
}

QCoro::Task<bool> confirmAndDeleteStaff(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
    QPointer<QWidget> context, AppTranslations texts, StaffDirectoryKind kind, QString singular,
    DeliveryAgent member)
{
    const ConfirmationTexts question {
        .title
        = texts.t("staff.delete.title", "Delete {singular}?").replace(QStringLiteral("{singular}"), singular),
        .message = texts.t("staff.delete.message", "{name} will be removed from the app and Firebase Auth.")
                       .replace(QStringLiteral("{name}"), member.name),
        .cancelLabel = texts.t("common.cancel", "Cancel"),
        .confirmLabel = texts.t("common.delete", "Delete"),
    };
    auto asking = dialogs->confirm(context, question);
    if (!co_await std::move(asking) || context.isNull()) {
        co_return false;
    }
    // The repository stays alive for the request, also if its provider is rebuilt meanwhile.
    const std::shared_ptr<AgentsRepository> repository = container.read(agentsRepositoryProvider);
    auto deleting = repository->deleteMember(kind, std::move(member));
    co_return co_await std::move(deleting);
}

} // namespace dovrenta

#include "features/agents/presentation/staff_widgets.h"

#include "features/agents/data/agents_repository.h"
#include "shared/theme/record_text.h"
#include "shared/widgets/widget_parts.h"

#include <QLayout>
#include <QToolButton>
#include <QWidget>

namespace dovrenta {

QString staffAvatarLetter(const QString& name)
{
    const QString initial = initialOf(name);
    return initial.isEmpty() ? QStringLiteral("?") : initial;
}

QToolButton* namedToolButton(const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            retireLater(old);
        }
        delete item;
    }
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

#pragma once

#include "core/localization/app_translations.h"
#include "core/state/provider_container.h"
#include "features/agents/data/delivery_agent.h"
#include "features/agents/presentation/staff_directory_texts.h"
#include "shared/widgets/dialogs.h"

#include <QCoroTask>
#include <QPointer>

class QLayout;
class QToolButton;
class QWidget;

namespace dovrenta {

// The first character of the name, "?" for an empty one.
QString staffAvatarLetter(const QString& name);

// A tool button for a page's actions, found again by its object name.
QToolButton* namedToolButton(const char* objectName);

// Takes every item out of `layout`; its widgets go once the event running in them has ended.
void clearLayout(QLayout* layout);

// Asks "Delete {singular}?" and, on yes, deletes the member from the
// directory. True only when the member is gone (or its removal is queued):
// false when the user said no or the service refused (the row is then back
// and the refusal shown).
QCoro::Task<bool> confirmAndDeleteStaff(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
    QPointer<QWidget> context, AppTranslations texts, StaffDirectoryKind kind, QString singular,
    DeliveryAgent member);

} // namespace dovrenta

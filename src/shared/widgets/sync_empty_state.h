#pragma once

#include "core/localization/app_translations.h"
#include "core/sync/app_sync_state.h"
#include "shared/widgets/empty_state.h"

namespace dovrenta {

// The placeholder of an empty list of pulled data: an EmptyState and, only
// while the device is offline, a line saying when the resource last synced
// ("Last synced: never" when it never did).
class SyncEmptyState : public EmptyState {
    Q_OBJECT

public:
    SyncEmptyState(const AppTranslations& texts, QString title, QString message, ResourceSyncState syncState,
        bool offline, AppIcon icon, QWidget* parent = nullptr);

    void setSyncState(const ResourceSyncState& syncState, bool offline);
    void retranslate(const AppTranslations& texts);

    // The "Last synced" line, empty while it is hidden.
    QString shownLastSynced() const;

private:
    void updateLastSynced();

    AppTranslations texts_;
    ResourceSyncState syncState_;
    bool offline_;
    QLabel* lastSyncedLabel_;
};

} // namespace dovrenta

#pragma once

#include "core/offline/offline_queue_repository.h"
#include "features/auth/data/app_user.h"
#include "shared/widgets/app_screen.h"

#include <QDateTime>
#include <QPointer>

#include <optional>

namespace dovrenta {

class AppTranslations;

// The account and menu page of every signed-in user: the account card, the
// role's shortcuts, the profile tiles, the language, the version, Logout and
// the last sync, and the changes waiting in the offline queue with their
// Discard actions. It keeps no state: it lays its content out again whenever
// the signed-in user, the last sync time, the queue or the language changes.
class ProfileScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr char appVersion[] = "1.0.0";

    ProfileScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // The route of the profile editor for the user.
    static QString editRouteName(const std::optional<AppUser>& user);
    // "Last sync: <time>" with the time in local time as "dd MMM yyyy, hh:mm AM",
    // or "Not synced yet".
    static QString lastSyncText(const AppTranslations& texts, const std::optional<QDateTime>& lastSyncedAt);

    // The content as laid out now, for tests.
    QWidget* content() const { return content_; }

protected:
    void retranslate() override { rebuild(); }

private:
    void rebuild();
    QWidget* buildContent();
    // Drops the writes once the user has confirmed the list.
    void discard(const QList<QueuedWrite>& writes);

    QPointer<QWidget> content_;
};

} // namespace dovrenta

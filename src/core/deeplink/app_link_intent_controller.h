#pragma once

#include "core/deeplink/app_link_intent_state.h"
#include "core/engine/method_channel.h"
#include "core/state/providers.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace dovrenta {

// Where table links enter the application: from the host over the link
// channel (the link waiting at start, then every later one) and from the
// arguments the host was started with. Each accepted link becomes the pending
// table link of the state; the root view opens it and clears it. This class
// never navigates.
class AppLinkIntentController : public Notifier<AppLinkIntentState> {
public:
    // The channel on which the host passes links to the application.
    static const QString channelName;

    AppLinkIntentState build() override;

    // The table id of a link, or nothing when the text is not a table link:
    // "<scheme>://table/<id>" for the application's own schemes, an http or
    // https address with the path "/open/tables/<id>", any address with the
    // fragment "/open/tables/<id>", and the path "/admin/tables/<id>". Only a
    // plain id (ASCII letters, digits, "-" and "_", at most 128 characters) is
    // a table id.
    static std::optional<QString> tableIdFromLink(const QString& link);

    // Drops the pending table id; the revision stays.
    void clear();

private:
    bool setLink(const QString& link);
    void publish(QString tableId);
    QCoro::Task<> loadInitialLink(MethodChannel channel, QStringList startArguments);
    void handleMethodCall(const MethodCall& call);
};

inline const NotifierProvider<AppLinkIntentController> appLinkIntentControllerProvider {
    "appLinkIntentControllerProvider"
};

} // namespace dovrenta

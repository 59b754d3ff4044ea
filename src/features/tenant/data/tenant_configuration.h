#pragma once

#include "core/config/app_config.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// The restaurant this installation works for. Reading it is also the gate for
// the addresses the tenant token and the logo request may go to: an answer
// naming any other host is refused as a whole. Immutable; a change is a new
// record read from JSON.
class TenantConfiguration {
public:
    // Throws FormatError with a fixed message ("Invalid restaurant
    // configuration.", "Untrusted restaurant logo address.", "Untrusted
    // restaurant API address." or the date's format error), or JsonTypeError
    // when a required key is missing or of the wrong type.
    static TenantConfiguration fromJson(
        const Json& object, const QString& serviceDomain = AppConfig::serviceDomain());

    // The normalised text of an https address with the path "/api/v1" on the
    // service domain or one label under it; throws FormatError otherwise.
    static QString validateBaseUrl(
        const QString& address, const QString& serviceDomain = AppConfig::serviceDomain());

    Json toJson() const;

    const QString& id() const { return id_; }
    const QString& code() const { return code_; }
    const QString& name() const { return name_; }
    const QString& tenantToken() const { return tenantToken_; }
    const QString& apiBaseUrl() const { return apiBaseUrl_; }
    const QDateTime& expiresAt() const { return expiresAt_; }
    const std::optional<QString>& logoUrl() const { return logoUrl_; }
    bool isDemo() const { return isDemo_; }
    const QStringList& demoRoles() const { return demoRoles_; }

    bool operator==(const TenantConfiguration&) const = default;

private:
    TenantConfiguration() = default;

    QString id_;
    QString code_;
    QString name_;
    QString tenantToken_;
    QString apiBaseUrl_;
    QDateTime expiresAt_;
    std::optional<QString> logoUrl_;
    bool isDemo_ = false;
    QStringList demoRoles_;
};

} // namespace dovrenta

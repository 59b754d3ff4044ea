#pragma once

#include "core/storage/secure_store.h"

#include <memory>

namespace dovrenta {

// The application's only access to the secure store: the session's two tokens,
// the stored tenant configuration and the installation id. One method per key
// and operation, no caching; failures of the store reach the caller unchanged.
class SecureTokenStorage {
public:
    explicit SecureTokenStorage(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> readAccessToken() const;
    QCoro::Task<std::optional<QString>> readRefreshToken() const;
    // Writes the access token, then (once that write is done) the refresh token.
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken) const;
    // Deletes both tokens at once; fails once both deletions have finished if either failed.
    QCoro::Task<> clear() const;

    QCoro::Task<> saveTenantConfiguration(QString json) const;
    QCoro::Task<std::optional<QString>> readTenantConfiguration() const;
    QCoro::Task<> clearTenantConfiguration() const;

    QCoro::Task<> saveInstallationId(QString id) const;
    QCoro::Task<std::optional<QString>> readInstallationId() const;

private:
    std::shared_ptr<SecureStore> store_;
};

} // namespace dovrenta

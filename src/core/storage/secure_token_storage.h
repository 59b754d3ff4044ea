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
    // Deletes both tokens at once; fails once both deletions have finished if
    // either failed. Ends the session (below) first.
    QCoro::Task<> clear() const;

    // Raised whenever a session ends (a sign-out starts, the tokens are
    // cleared). Work that began under an earlier session (a renewal, a restore)
    // reads it before it waits and drops what it brings back once it changed.
    quint64 sessionGeneration() const { return *sessionGeneration_; }
    void endSession() const { ++*sessionGeneration_; }

    QCoro::Task<> saveTenantConfiguration(QString json) const;
    QCoro::Task<std::optional<QString>> readTenantConfiguration() const;
    QCoro::Task<> clearTenantConfiguration() const;

    QCoro::Task<> saveInstallationId(QString id) const;
    QCoro::Task<std::optional<QString>> readInstallationId() const;

private:
    std::shared_ptr<SecureStore> store_;
    std::shared_ptr<quint64> sessionGeneration_ = std::make_shared<quint64>(0);
};

} // namespace dovrenta

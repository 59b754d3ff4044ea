#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace dovrenta {

// Raised by a secure store that cannot do its work, for example because no
// keyring runs on the desktop. Nothing is then written anywhere else:
// credentials are never kept in the clear. The message is meant for the user.
// The refusal of a store whose desktop keyring does not answer begins with
// this lead; the keyring's own detail follows it.
inline constexpr char keyringUnavailableLead[]
    = "Credentials cannot be stored: the desktop keyring (Secret Service) is not available.";

class SecureStorageError : public std::runtime_error {
public:
    explicit SecureStorageError(const QString& message);

    QString message() const { return message_; }

private:
    QString message_;
};

// A platform key-value store for secrets. Every value is text; a key that was
// never written, or was removed, reads as absent; an empty text stays an empty text.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace dovrenta

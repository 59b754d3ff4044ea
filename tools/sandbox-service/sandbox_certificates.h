#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include <stdexcept>

namespace dovrenta::sandbox {

class CertificateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The TLS identity of the sandbox service: a certificate authority of its own
// and a server certificate that it signs for "localhost" and 127.0.0.1.
// Clients trust the sandbox by adding caCertificate() to their own
// configuration; nothing ever turns certificate checks off.
//
// generate() makes everything in memory for one run (what tests use);
// inFolder() keeps the authority in a folder ("ca.pem", and "ca-key.pem"
// readable by the owner only) so that a long-running setup trusts one
// authority across runs. The server certificate is new on every run.
class SandboxCertificates {
public:
    static SandboxCertificates generate();
    // Loads the authority from `folder`, or makes one and writes it there when
    // none is stored or the stored one cannot be used any more. Throws
    // CertificateError when the folder cannot be written.
    static SandboxCertificates inFolder(const QString& folder);

    static QString caFileName();
    static QString caKeyFileName();

    QSslCertificate caCertificate() const { return caCertificate_; }
    QSslCertificate serverCertificate() const { return serverCertificate_; }
    QSslKey serverKey() const { return serverKey_; }

    // The server side of the TLS setup, shared by every listener of the
    // sandbox (HTTP now, a WebSocket server beside it later).
    QSslConfiguration serverConfiguration() const;

private:
    SandboxCertificates(const QByteArray& caPem, const QByteArray& serverPem, const QByteArray& serverKeyPem);

    QSslCertificate caCertificate_;
    QSslCertificate serverCertificate_;
    QSslKey serverKey_;
};

} // namespace dovrenta::sandbox

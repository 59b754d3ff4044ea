#include "sandbox_certificates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dovrenta::sandbox {

namespace {

constexpr long kHour = 60L * 60;
constexpr long kDay = 24 * kHour;
constexpr long kCaLifetime = 10 * 365 * kDay;
constexpr long kServerLifetime = 365 * kDay;
// A stored authority that ends sooner than this is replaced.
constexpr long kCaRenewalMargin = 30 * kDay;

template <auto Free> struct OpenSslFree {
    template <typename T> void operator()(T* object) const { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, OpenSslFree<X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree<BIO_free_all>>;
using BigNumPtr = std::unique_ptr<BIGNUM, OpenSslFree<BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION_free>>;

[[noreturn]] void fail(const char* what)
{
    std::string message = std::string("sandbox certificates: ") + what;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += std::string(" (") + reason + ")";
    }
    ERR_clear_error();
    throw CertificateError(message);
}

void check(int result, const char* what)
{
    if (result <= 0) {
        fail(what);
    }
}

KeyPtr generateKey()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        fail("cannot generate a key");
    }
    return key;
}

struct CertificateSpec {
    const char* commonName;
    EVP_PKEY* subjectKey;
    X509* issuer; // nullptr: self-signed
    EVP_PKEY* issuerKey;
    long lifetimeSeconds;
    std::vector<std::pair<const char*, const char*>> extensions; // name and value, as in openssl.cnf
};

void addExtension(X509* certificate, X509V3_CTX* context, const char* name, const char* value)
{
    ExtensionPtr extension(X509V3_EXT_nconf(nullptr, context, name, value));
    if (!extension) {
        fail("cannot build a certificate extension");
    }
    check(X509_add_ext(certificate, extension.get(), -1), "cannot add a certificate extension");
}

CertPtr makeCertificate(const CertificateSpec& spec)
{
    CertPtr certificate(X509_new());
    if (!certificate) {
        fail("cannot allocate a certificate");
    }
    X509* cert = certificate.get();
    check(X509_set_version(cert, X509_VERSION_3), "cannot set the certificate version");

    BigNumPtr serial(BN_new());
    if (!serial) {
        fail("cannot allocate a serial number");
    }
    check(BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "cannot draw a serial number");
    if (BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) == nullptr) {
        fail("cannot set the serial number");
    }

    // An hour of slack before now keeps small clock differences harmless.
    if (X509_gmtime_adj(X509_getm_notBefore(cert), -kHour) == nullptr
        || X509_gmtime_adj(X509_getm_notAfter(cert), spec.lifetimeSeconds) == nullptr) {
        fail("cannot set the validity period");
    }
    check(X509_set_pubkey(cert, spec.subjectKey), "cannot set the public key");

    X509_NAME* subject = X509_get_subject_name(cert);
    check(X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
              reinterpret_cast<const unsigned char*>("Dovrenta sandbox"), -1, -1, 0),
        "cannot set the organisation");
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
              reinterpret_cast<const unsigned char*>(spec.commonName), -1, -1, 0),
        "cannot set the common name");
    X509* issuer = spec.issuer != nullptr ? spec.issuer : cert;
    check(X509_set_issuer_name(cert, X509_get_subject_name(issuer)), "cannot set the issuer");

    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    for (const auto& [name, value] : spec.extensions) {
        addExtension(cert, &context, name, value);
    }
    check(X509_sign(cert, spec.issuerKey, EVP_sha256()), "cannot sign the certificate");
    return certificate;
}

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

BioPtr memoryBio()
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio) {
        fail("cannot allocate a buffer");
    }
    return bio;
}

QByteArray certificatePem(X509* certificate)
{
    BioPtr bio = memoryBio();
    check(PEM_write_bio_X509(bio.get(), certificate), "cannot write a certificate");
    return bioBytes(bio.get());
}

QByteArray keyPem(EVP_PKEY* key)
{
    BioPtr bio = memoryBio();
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
        "cannot write a key");
    return bioBytes(bio.get());
}

struct Authority {
    CertPtr certificate;
    KeyPtr key;
};

Authority makeAuthority()
{
    KeyPtr key = generateKey();
    CertPtr certificate = makeCertificate({
        "Dovrenta Sandbox Certificate Authority",
        key.get(),
        nullptr,
        key.get(),
        kCaLifetime,
        { { "basicConstraints", "critical,CA:TRUE,pathlen:0" },
            { "keyUsage", "critical,keyCertSign,cRLSign" }, { "subjectKeyIdentifier", "hash" } },
    });
    return { std::move(certificate), std::move(key) };
}

// The stored authority, when both files read, belong together and stay valid
// long enough; nothing otherwise.
std::optional<Authority> readAuthority(const QByteArray& certificateText, const QByteArray& keyText)
{
    BioPtr certificateBio(BIO_new_mem_buf(certificateText.constData(), int(certificateText.size())));
    BioPtr keyBio(BIO_new_mem_buf(keyText.constData(), int(keyText.size())));
    if (!certificateBio || !keyBio) {
        fail("cannot allocate a buffer");
    }
    CertPtr certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1
        || X509_check_ca(certificate.get()) == 0) {
        ERR_clear_error();
        return std::nullopt;
    }
    time_t renewBy = time(nullptr) + kCaRenewalMargin;
    if (X509_cmp_time(X509_get0_notAfter(certificate.get()), &renewBy) <= 0) {
        return std::nullopt;
    }
    return Authority { std::move(certificate), std::move(key) };
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions)
        || file.write(content) != content.size() || !file.commit()) {
        throw CertificateError(QStringLiteral("sandbox certificates: cannot write %1: %2")
                                   .arg(path, file.errorString())
                                   .toStdString());
    }
}

struct IssuedPem {
    QByteArray ca;
    QByteArray server;
    QByteArray serverKey;
};

IssuedPem issueServerCertificate(const Authority& authority)
{
    KeyPtr key = generateKey();
    CertPtr certificate = makeCertificate({
        "localhost",
        key.get(),
        authority.certificate.get(),
        authority.key.get(),
        kServerLifetime,
        { { "basicConstraints", "critical,CA:FALSE" }, { "keyUsage", "critical,digitalSignature" },
            { "extendedKeyUsage", "serverAuth" }, { "subjectAltName", "DNS:localhost,IP:127.0.0.1" },
            { "subjectKeyIdentifier", "hash" }, { "authorityKeyIdentifier", "keyid:always" } },
    });
    return { certificatePem(authority.certificate.get()), certificatePem(certificate.get()),
        keyPem(key.get()) };
}

} // namespace

SandboxCertificates::SandboxCertificates(
    const QByteArray& caPem, const QByteArray& serverPem, const QByteArray& serverKeyPem)
    : caCertificate_(caPem, QSsl::Pem)
    , serverCertificate_(serverPem, QSsl::Pem)
    , serverKey_(serverKeyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)
{
    if (caCertificate_.isNull() || serverCertificate_.isNull() || serverKey_.isNull()) {
        throw CertificateError(
            "sandbox certificates: the TLS backend cannot read the generated certificates");
    }
}

SandboxCertificates SandboxCertificates::generate()
{
    const IssuedPem pem = issueServerCertificate(makeAuthority());
    return SandboxCertificates(pem.ca, pem.server, pem.serverKey);
}

SandboxCertificates SandboxCertificates::inFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        throw CertificateError(
            QStringLiteral("sandbox certificates: cannot create %1").arg(folder).toStdString());
    }
    const QString caPath = dir.filePath(caFileName());
    const QString keyPath = dir.filePath(caKeyFileName());
    std::optional<Authority> authority = readAuthority(readFile(caPath), readFile(keyPath));
    if (!authority) {
        authority = makeAuthority();
        // The key first: a certificate on disk always has its key beside it.
        writeFile(keyPath, keyPem(authority->key.get()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(caPath, certificatePem(authority->certificate.get()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther);
    }
    const IssuedPem pem = issueServerCertificate(*authority);
    return SandboxCertificates(pem.ca, pem.server, pem.serverKey);
}

QString SandboxCertificates::caFileName()
{
    return QStringLiteral("ca.pem");
}

QString SandboxCertificates::caKeyFileName()
{
    return QStringLiteral("ca-key.pem");
}

QSslConfiguration SandboxCertificates::serverConfiguration() const
{
    QSslConfiguration configuration;
    configuration.setLocalCertificate(serverCertificate_);
    configuration.setPrivateKey(serverKey_);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

} // namespace dovrenta::sandbox

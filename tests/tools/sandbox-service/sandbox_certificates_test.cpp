#include "sandbox_certificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dovrenta::sandbox;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(SandboxCertificatesTest, FolderKeepsOneAuthorityAcrossRunsWithItsKeyPrivate)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("state/sandbox"));
    const SandboxCertificates first = SandboxCertificates::inFolder(folder);
    const SandboxCertificates second = SandboxCertificates::inFolder(folder);

    EXPECT_EQ(first.caCertificate(), second.caCertificate());
    EXPECT_NE(first.serverCertificate(), second.serverCertificate());
    EXPECT_EQ(second.serverCertificate().issuerInfo(QSslCertificate::CommonName),
        first.caCertificate().subjectInfo(QSslCertificate::CommonName));
    const QString caPath = QDir(folder).filePath(SandboxCertificates::caFileName());
    EXPECT_EQ(QSslCertificate(readFile(caPath), QSsl::Pem), first.caCertificate());
    EXPECT_EQ(QFile::permissions(QDir(folder).filePath(SandboxCertificates::caKeyFileName())),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(SandboxCertificatesTest, FolderReplacesAnAuthorityThatCannotBeUsed)
{
    const SandboxCertificates other = SandboxCertificates::generate();
    QTemporaryDir otherDir;
    const SandboxCertificates stored = SandboxCertificates::inFolder(otherDir.path());
    const QByteArray storedKey
        = readFile(QDir(otherDir.path()).filePath(SandboxCertificates::caKeyFileName()));

    struct Case {
        const char* name;
        QByteArray certificate;
        QByteArray key;
    };
    const Case cases[] = {
        { "not PEM", "garbage", "garbage" },
        { "key of another authority", other.caCertificate().toPem(), storedKey },
        { "server certificate as authority", stored.serverCertificate().toPem(), storedKey },
        { "key missing", stored.caCertificate().toPem(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString caPath = QDir(dir.path()).filePath(SandboxCertificates::caFileName());
        writeFile(caPath, c.certificate);
        if (!c.key.isEmpty()) {
            writeFile(QDir(dir.path()).filePath(SandboxCertificates::caKeyFileName()), c.key);
        }
        const SandboxCertificates replaced = SandboxCertificates::inFolder(dir.path());
        EXPECT_TRUE(replaced.caCertificate().isSelfSigned());
        EXPECT_NE(replaced.caCertificate(), other.caCertificate());
        EXPECT_NE(replaced.caCertificate(), stored.caCertificate());
        EXPECT_EQ(QSslCertificate(readFile(caPath), QSsl::Pem), replaced.caCertificate());
    }
}

} // namespace

#include "sandbox_certificates.h"

#include "https_test_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dovrenta::sandbox;
using dovrenta::test::HttpsAnswer;
using dovrenta::test::HttpsTestClient;

namespace {

TEST(SandboxProgramTest, AnnouncesItsAddressWritesTheAuthorityAndStopsOnTerm)
{
    QTemporaryDir stateDir;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dovrenta-sandbox"),
        { QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
            QStringLiteral("0"), QStringLiteral("--state-dir"), stateDir.path() });
    ASSERT_TRUE(program.waitForStarted(10000));

    const QRegularExpression announcement(
        QStringLiteral("^Sandbox service listening on (https://localhost:[0-9]+/api/v1)\n"));
    QRegularExpressionMatch match;
    while (!match.hasMatch() && program.waitForReadyRead(10000)) {
        match = announcement.match(QString::fromUtf8(program.peek(4096)));
    }
    ASSERT_TRUE(match.hasMatch()) << program.readAll().toStdString();

    QFile caFile(QDir(stateDir.path()).filePath(SandboxCertificates::caFileName()));
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    const QSslCertificate ca(caFile.readAll(), QSsl::Pem);
    ASSERT_FALSE(ca.isNull());
    HttpsTestClient client(ca);
    const HttpsAnswer answer = client.send("GET", QUrl(match.captured(1) + QStringLiteral("/health")));
    EXPECT_EQ(answer.status, 200);

    program.terminate(); // SIGTERM
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace

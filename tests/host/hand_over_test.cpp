/*
 * Tests how a later start passes a link to the instance already running, first as bytes and then
 * over a real local socket. The reader tests feed frames straight into HandOverReader. The socket
 * tests put two PosixHostPlatform objects with the same name and folder into one process: one
 * claims the guard and listens, the other forwards. A hand-over is an optional link followed by a
 * request to come to the front, which ends it; signal spies count what reaches the listening side.
 */
#include "host/hand_over_protocol.h"
#include "host/posix_host_platform.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace dovrenta::host {
namespace {

// Takes a plain number so that tests can build frames with types the enumeration does not name,
// such as 0 or 3.
QByteArray frame(std::uint32_t type, QByteArrayView payload)
{
    return encodeHandOver(static_cast<HandOverType>(type), payload);
}

const QByteArray linkFrame = encodeHandOver(HandOverType::AppLink, "dovrenta://table/42");
const QByteArray frontFrame = encodeHandOver(HandOverType::BringToFront);
// Built from the two frames above, which must stay defined before it. The copy is needed because
// append() changes the array it is called on.
const QByteArray fullHandOver = QByteArray(linkFrame).append(frontFrame);

const QList<HandOverMessage> linkThenFront
    = { { HandOverType::AppLink, QStringLiteral("dovrenta://table/42") },
          { HandOverType::BringToFront, {} } };

TEST(HandOverReaderTest, ReadsALinkAndTheRequestToComeToTheFrontHoweverTheBytesArrive)
{
    HandOverReader whole;
    EXPECT_EQ(whole.read(fullHandOver), linkThenFront);
    EXPECT_TRUE(whole.isComplete());

    HandOverReader byteByByte;
    QList<HandOverMessage> messages;
    // Single bytes split both the header and the payload, so the reader has to keep an unfinished
    // frame between calls. Each view points at the loop variable and is valid only for that call.
    for (const char byte : fullHandOver) {
        messages += byteByByte.read(QByteArrayView(&byte, 1));
    }
    EXPECT_EQ(messages, linkThenFront);
    EXPECT_FALSE(byteByByte.isBroken());

    HandOverReader frontOnly;
    // The link may be left out, as when the application is simply started again.
    EXPECT_EQ(frontOnly.read(frontFrame), (QList<HandOverMessage> { { HandOverType::BringToFront, {} } }));
}

TEST(HandOverReaderTest, AConnectionThatBreaksTheRulesYieldsNothingMore)
{
    // A header and nothing else: the type at offset 0 and the payload length at offset 4, both
    // big-endian. As no payload follows, the refusal has to come from the announced length, which
    // is one more than the limit.
    QByteArray oversizeHeader(handOverHeaderSize, '\0');
    qToBigEndian<std::uint32_t>(1, oversizeHeader.data());
    qToBigEndian<std::uint32_t>(maxHandOverPayload + 1, oversizeHeader.data() + 4);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "unknown type", frame(3, "dovrenta://table/42") },
        { "type zero", frame(0, {}) },
        { "payload too large, refused from its header", oversizeHeader },
        { "link that is not UTF-8", frame(1, "dovrenta://table/\xff") },
        { "text that is not a link", frame(1, "ftp://example.com/open/tables/1") },
        { "empty link", frame(1, {}) },
        { "second link", linkFrame + linkFrame },
        { "front request with a payload", frame(2, "x") },
        { "anything after the front request", frontFrame + linkFrame },
    };
    for (const auto& testCase : cases) {
        HandOverReader reader;
        // The valid front request at the end would show up as a message if the reader skipped the
        // bad frame and carried on.
        const QList<HandOverMessage> messages = reader.read(QByteArray(testCase.bytes).append(frontFrame));
        EXPECT_TRUE(reader.isBroken()) << testCase.name;
        // A broken reader stays broken: even a complete, correct hand-over yields nothing
        // afterwards.
        EXPECT_TRUE(reader.read(fullHandOver).isEmpty()) << testCase.name;
        // Only messages that came before the fault went through.
        for (const HandOverMessage& message : messages) {
            // Encoding a message again gives back the bytes it came from. For two links in a row,
            // the first may come out, and its frame is indeed the start of the input.
            EXPECT_TRUE(testCase.bytes.startsWith(encodeHandOver(message.type, message.link.toUtf8())))
                << testCase.name;
        }
    }
}

// The order of the members matters: the folder must exist before the platform that uses its path
// and be removed after it, and the spies need a platform to connect to.
class HandOverTest : public testing::Test {
protected:
    QTemporaryDir runtime;
    PosixHostPlatform first { QStringLiteral("TestAppMutex"), runtime.path() };
    QSignalSpy links { &first, &HostPlatform::appLinkHandedOver };
    QSignalSpy fronts { &first, &HostPlatform::bringToFrontRequested };
};

TEST_F(HandOverTest, ALaterStartHandsItsLinkToTheRunningInstanceAndBringsItToTheFront)
{
    ASSERT_EQ(first.claimSingleInstance(), HostPlatform::InstanceClaim::First);
    // Only the user can reach the socket.
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());

    PosixHostPlatform second(QStringLiteral("TestAppMutex"), runtime.path());
    ASSERT_EQ(second.claimSingleInstance(), HostPlatform::InstanceClaim::AlreadyRunning);
    // The signals are counted right after the task ends, with no further waiting, so the running
    // instance must have handled the hand-over by the time it reports success.
    EXPECT_TRUE(test::runTask(second.forwardToRunningInstance(QStringLiteral("dovrenta://table/5"))));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("dovrenta://table/5"));
    EXPECT_EQ(fronts.size(), 1);

    // Without a link only the front request is sent. The spies keep counting, so the links stay at
    // one while the fronts rise to two.
    EXPECT_TRUE(test::runTask(second.forwardToRunningInstance(std::nullopt)));
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(fronts.size(), 2);
}

TEST_F(HandOverTest, AGuardLeftByAnInstanceThatDiedIsTakenOver)
{
    const QDir folder(runtime.path());
    // An ordinary file takes the socket's place; the claim has to clear it away before it can
    // listen there.
    QFile socketLeft(folder.filePath(QStringLiteral("TestAppMutex")));
    ASSERT_TRUE(socketLeft.open(QIODevice::WriteOnly));
    socketLeft.close();
    QFile lockLeft(folder.filePath(QStringLiteral("TestAppMutex.lock")));
    ASSERT_TRUE(lockLeft.open(QIODevice::WriteOnly));
    // The lines follow the layout of QLockFile: process id, application name, host name. The id
    // lies far above the largest one Linux hands out, 4194304, so no such process runs. The host
    // name must be this machine's, because a process id means nothing on another one.
    lockLeft.write("2147483646\nDovrenta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lockLeft.close();

    ASSERT_EQ(first.claimSingleInstance(), HostPlatform::InstanceClaim::First);
    PosixHostPlatform second(QStringLiteral("TestAppMutex"), runtime.path());
    EXPECT_TRUE(test::runTask(second.forwardToRunningInstance(QStringLiteral("brasvella://table/1"))));
    EXPECT_EQ(links.size(), 1);
}

TEST_F(HandOverTest, TheGuardIsFreeAgainWhenTheRunningInstanceEnds)
{
    {
        // The inner block ends the earlier instance, and its destructor has to release the guard
        // before first tries to claim it.
        PosixHostPlatform earlier(QStringLiteral("TestAppMutex"), runtime.path());
        ASSERT_EQ(earlier.claimSingleInstance(), HostPlatform::InstanceClaim::First);
    }
    EXPECT_EQ(first.claimSingleInstance(), HostPlatform::InstanceClaim::First);
}

TEST_F(HandOverTest, NobodyToHandOverToLosesTheLinkQuietly)
{
    // No platform has claimed the guard, so nothing listens; the result is false and not an
    // exception.
    PosixHostPlatform second(QStringLiteral("TestAppMutex"), runtime.path());
    EXPECT_FALSE(test::runTask(second.forwardToRunningInstance(QStringLiteral("dovrenta://table/5"))));
}

TEST_F(HandOverTest, TheRunningInstanceDropsAConnectionThatBreaksTheProtocol)
{
    ASSERT_EQ(first.claimSingleInstance(), HostPlatform::InstanceClaim::First);
    QLocalSocket intruder;
    intruder.connectToServer(first.socketPath());
    ASSERT_TRUE(intruder.waitForConnected(2000));
    intruder.write(frame(1, QByteArray(maxHandOverPayload + 1, 'a')));
    // The drop is seen from the client's end and arrives through the event loop, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return intruder.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(links.size(), 0);
    EXPECT_EQ(fronts.size(), 0);

    // The instance still serves well-behaved starts.
    PosixHostPlatform second(QStringLiteral("TestAppMutex"), runtime.path());
    EXPECT_TRUE(test::runTask(second.forwardToRunningInstance(QStringLiteral("dovrenta://table/5"))));
    EXPECT_EQ(links.size(), 1);
}

TEST_F(HandOverTest, AConnectionThatNeverFinishesIsDroppedAfterItsTime)
{
    ASSERT_EQ(first.claimSingleInstance(), HostPlatform::InstanceClaim::First);
    QLocalSocket idle;
    idle.connectToServer(first.socketPath());
    ASSERT_TRUE(idle.waitForConnected(2000));
    idle.write(linkFrame);
    // Only the link was written, so the server's time limit has to end the connection. The three
    // extra seconds allow for a slow machine, and the test takes about as long as that limit.
    EXPECT_TRUE(test::waitUntil([&] { return idle.state() == QLocalSocket::UnconnectedState; },
        HandOverServer::connectionTimeout + std::chrono::seconds(3)));
    // The link came through; the request to come to the front never did.
    EXPECT_EQ(links.size(), 1);
    EXPECT_EQ(fronts.size(), 0);
}

TEST(PosixHostPlatformTest, AGuardThatCannotBeCreatedFailsTheClaim)
{
    // The folder does not exist, so no guard can be made in it. That must be told apart from
    // AlreadyRunning, where there is an instance to forward to.
    PosixHostPlatform platform(QStringLiteral("TestAppMutex"), QStringLiteral("/nonexistent/runtime"));
    EXPECT_EQ(platform.claimSingleInstance(), HostPlatform::InstanceClaim::Failed);
}

} // namespace
} // namespace dovrenta::host

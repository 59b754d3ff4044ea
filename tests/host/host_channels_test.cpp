/*
 * Tests the host's ends of two method channels, one for app links and one for the window icon, and
 * the loading of icon files. In both fixtures an application-side channel shares a registry with
 * the host object, so a call runs through the registry to the host's handler and its result comes
 * back through runTask. The relay joins the registry only when it is opened, which lets tests
 * deliver links before and after that. Icon tests write small images to a temporary folder and
 * compare the pixels shown at 64 by 64.
 */
#include "host/app_link_relay.h"
#include "host/branding_channel.h"
#include "host/window_icon.h"
#include "run_task.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

namespace dovrenta::host {
namespace {

class AppLinkRelayTest : public testing::Test {
protected:
    MethodResult ask(const QString& method) { return test::runTask(application.invokeMethod(method)); }

    // Must stay ahead of the application channel, which is constructed from it.
    std::shared_ptr<MethodChannelRegistry> registry = std::make_shared<MethodChannelRegistry>();
    MethodChannel application { registry, AppLinkRelay::channelName, ChannelSide::Application };
    AppLinkRelay relay;
};

TEST_F(AppLinkRelayTest, ALinkThatCameBeforeTheChannelIsAnsweredOnceToGetInitialAppLink)
{
    // Two links arrive before the channel is open. Only the later one is kept, and the first
    // question uses it up, so the second gets a success without a value.
    relay.deliverAppLink(QStringLiteral("dovrenta://table/1"));
    relay.deliverAppLink(QStringLiteral("dovrenta://table/2"));
    relay.open(registry);

    EXPECT_EQ(ask(QStringLiteral("getInitialAppLink")),
        MethodResult::success(QStringLiteral("dovrenta://table/2")));
    EXPECT_EQ(ask(QStringLiteral("getInitialAppLink")), MethodResult::success());
    EXPECT_TRUE(ask(QStringLiteral("getInitialSharedLocation")).isNotImplemented());
}

TEST_F(AppLinkRelayTest, AnOpenChannelSendsEachLinkToTheApplicationAsAppLink)
{
    QList<MethodCall> received;
    application.setMethodCallHandler(immediateHandler([&received](const MethodCall& call) {
        received.append(call);
        return MethodResult::success();
    }));
    relay.open(registry);
    relay.deliverAppLink(QStringLiteral("dovrenta://table/1"));
    relay.deliverAppLink(QStringLiteral("https://dovrenta.app/open/tables/2"));
    EXPECT_TRUE(received.isEmpty()); // delivered on the event loop

    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].method, QStringLiteral("appLink"));
    EXPECT_EQ(received[0].arguments, QVariant(QStringLiteral("dovrenta://table/1")));
    EXPECT_EQ(received[1].arguments, QVariant(QStringLiteral("https://dovrenta.app/open/tables/2")));
    // A link that was sent must not stay pending as well, or getInitialAppLink would hand the
    // application the same link twice.
    EXPECT_TRUE(relay.pendingLink().isEmpty());
    EXPECT_EQ(ask(QStringLiteral("getInitialAppLink")), MethodResult::success());
}

TEST_F(AppLinkRelayTest, ClosingReleasesTheChannelAndForgetsThePendingLink)
{
    relay.open(registry);
    relay.close();
    relay.deliverAppLink(QStringLiteral("dovrenta://table/1"));
    // After close() the call finds no handler, and that is what "not implemented" shows.
    EXPECT_TRUE(ask(QStringLiteral("getInitialAppLink")).isNotImplemented());
    // Closing a relay that is already closed must do no harm, and nothing may be pending
    // afterwards although a link arrived in between.
    relay.close();
    EXPECT_TRUE(relay.pendingLink().isEmpty());
}

class BrandingChannelTest : public testing::Test {
protected:
    MethodResult setWindowIcon(const QVariant& argument)
    {
        return test::runTask(application.invokeMethod(QStringLiteral("setWindowIcon"), argument));
    }

    // Draws the icon at a fixed size and in one pixel format, so that images from different
    // sources can be compared directly.
    static QImage shown(const QIcon& icon)
    {
        return icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // QImageWriter picks the format from the file name, so the suffix in name decides whether an
    // ICO or a PNG is written. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString writeIcon(const QString& name, QColor colour, int size = 48)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QImageWriter(path).write(image));
        return path;
    }

    QTemporaryDir folder;
    // Declared before branding, which is given a reference to it, so the window is destroyed after
    // the channel.
    QWidget window;
    std::shared_ptr<MethodChannelRegistry> registry = std::make_shared<MethodChannelRegistry>();
    MethodChannel application { registry, BrandingChannel::channelName, ChannelSide::Application };
    BrandingChannel branding { registry, window };
};

TEST_F(BrandingChannelTest, AnIconFileBecomesTheWindowIconAndNoValueOrANonTextValueRestoresTheBuiltInOne)
{
    const QImage builtIn = shown(builtInWindowIcon());
    // No value, a number and a byte array. The last one holds the text of a path, yet it is not a
    // string and so restores the built-in icon. Each round first sets the red icon, so there is
    // something to undo.
    for (const QVariant& restore : { QVariant(), QVariant(42), QVariant(QByteArray("/tmp/icon.ico")) }) {
        ASSERT_EQ(
            setWindowIcon(writeIcon(QStringLiteral("restaurant.ico"), Qt::red)), MethodResult::success());
        const QImage fromFile = shown(window.windowIcon());
        // The file is 48 pixels wide and QIcon does not enlarge a pixmap when asked for a bigger
        // one, so a size of 64 shows that loading scaled the image up.
        EXPECT_EQ(fromFile.size(), QSize(64, 64));
        EXPECT_EQ(fromFile.pixelColor(32, 32), QColor(Qt::red));

        EXPECT_EQ(setWindowIcon(restore), MethodResult::success()) << restore.typeName();
        EXPECT_EQ(shown(window.windowIcon()), builtIn) << restore.typeName();
    }
    EXPECT_EQ(setWindowIcon(writeIcon(QStringLiteral("logo.png"), Qt::blue, 256)), MethodResult::success());
    EXPECT_EQ(shown(window.windowIcon()).pixelColor(32, 32), QColor(Qt::blue));
}

TEST_F(BrandingChannelTest, AFileThatCannotBeLoadedIsRefusedAndTheIconStays)
{
    ASSERT_EQ(setWindowIcon(writeIcon(QStringLiteral("restaurant.ico"), Qt::green)), MethodResult::success());
    // The key changes whenever another icon is set, so an equal key means the icon was not
    // replaced, not even by one that looks the same.
    const qint64 iconBefore = window.windowIcon().cacheKey();

    QFile notAnIcon(folder.filePath(QStringLiteral("notes.ico")));
    ASSERT_TRUE(notAnIcon.open(QIODevice::WriteOnly));
    notAnIcon.write("this is not an icon");
    notAnIcon.close();
    QFile cut(writeIcon(QStringLiteral("cut.ico"), Qt::yellow));
    // Ten bytes hold the 6-byte file header but only 4 of the 16 bytes of the first directory
    // entry.
    ASSERT_TRUE(cut.resize(10));

    // The empty string is refused here, whereas no value at all restores the built-in icon. The
    // last entry is a path that exists but is a folder.
    for (const QString& path : { folder.filePath(QStringLiteral("missing.ico")), notAnIcon.fileName(),
             cut.fileName(), QString(), folder.path() }) {
        EXPECT_EQ(setWindowIcon(path),
            MethodResult::error(
                QStringLiteral("invalid_icon"), QStringLiteral("Cannot load restaurant icon.")))
            << path.toStdString();
        EXPECT_EQ(window.windowIcon().cacheKey(), iconBefore);
    }
}

TEST_F(BrandingChannelTest, OtherMethodsAreNotImplemented)
{
    EXPECT_TRUE(test::runTask(application.invokeMethod(QStringLiteral("setWindowTitle"), QStringLiteral("x")))
                    .isNotImplemented());
}

// An .ico file holding one PNG image per entry.
QByteArray iconFile(const QList<QImage>& images)
{
    QByteArray directory, data;
    // The entries store offsets from the start of the file, so the full size of header and
    // directory is needed before the first image is added. Three images give 6 + 16 * 3 = 54.
    const int headerSize = 6 + 16 * images.size();
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        char entry[16] = {};
        // Width and height have one byte each. A size of 256 becomes 0, which the ICO format reads
        // as 256; smaller sizes stay as they are.
        entry[0] = static_cast<char>(image.width() % 256);
        entry[1] = static_cast<char>(image.height() % 256);
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        qToLittleEndian<quint32>(png.size(), entry + 8);
        // Taken before the image is appended, so it points at the image's first byte: 54 for the
        // first of three, then 54 plus the length of the first PNG.
        qToLittleEndian<quint32>(headerSize + data.size(), entry + 12);
        directory.append(entry, sizeof entry);
        data.append(png);
    }
    char header[6] = {};
    // Type 1 marks an icon, and the image count follows it. The first two bytes are reserved and
    // stay zero.
    qToLittleEndian<quint16>(1, header + 2);
    qToLittleEndian<quint16>(images.size(), header + 4);
    return QByteArray(header, sizeof header) + directory + data;
}

QImage filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(WindowIconTest, AnIconFileWithSeveralSizesGivesTheOneNearestTheIconSize)
{
    QTemporaryDir folder;
    // For a target of 64, the sizes 32, 48 and 128 are 32, 16 and 64 away, so 48 is expected. An
    // exact 64 is found between a larger and a smaller one. In the last case both sizes are 32
    // away, and the 96-pixel image is expected.
    const struct {
        QList<QImage> images;
        QColor expected;
    } cases[] = {
        { { filled(32, Qt::red), filled(48, Qt::green), filled(128, Qt::blue) }, Qt::green },
        { { filled(256, Qt::red), filled(64, Qt::green), filled(16, Qt::blue) }, Qt::green },
        { { filled(96, Qt::red), filled(32, Qt::blue) }, Qt::red },
    };
    for (const auto& testCase : cases) {
        QFile file(folder.filePath(QStringLiteral("multi.ico")));
        // The same file is written for each case, so truncating keeps the tail of a longer earlier
        // one out of it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(iconFile(testCase.images));
        file.close();
        const std::optional<QIcon> icon = loadWindowIconFile(file.fileName());
        ASSERT_TRUE(icon);
        const QImage image = icon->pixmap(64, 64).toImage();
        EXPECT_EQ(image.size(), QSize(64, 64));
        // Each image has one colour of its own, so the centre pixel tells which entry was chosen
        // even after scaling.
        EXPECT_EQ(image.pixelColor(32, 32), testCase.expected);
    }
}

} // namespace
} // namespace dovrenta::host

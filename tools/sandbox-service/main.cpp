// dovrenta-sandbox: runs the sandbox service as a program, so that the
// application can be tried against the sample restaurant without an account.
#include "pusher_relay.h"
#include "sandbox_service.h"
#include "termination_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <optional>

using namespace dovrenta::sandbox;

namespace {

struct Options {
    QHostAddress address;
    quint16 port = 0;
    QString seedFile; // empty: the built-in sample restaurant
    QString stateDir;
    // The realtime application, shared with a realtime server elsewhere when
    // `pusherRelay` names one (its secret comes from the environment only).
    QString pusherAppId;
    QString pusherAppKey;
    QUrl pusherRelay;
    int pusherMaxConnections = 0;
};

// The environment variable that holds the realtime application's secret.
constexpr const char* pusherSecretVariable = "DOVRENTA_PUSHER_APP_SECRET";

// The options of the command line; nothing when one is not usable.
std::optional<Options> readOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for the restaurant service: HTTPS with a sample restaurant."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 picks a free one."), QStringLiteral("port"),
        QStringLiteral("443"));
    const QCommandLineOption seed(QStringLiteral("seed"),
        QStringLiteral("Seed file with the restaurants to serve (default: the built-in one)."),
        QStringLiteral("file"));
    const QCommandLineOption stateDir(QStringLiteral("state-dir"),
        QStringLiteral("Folder that keeps the certificate authority; clients trust its ca.pem."),
        QStringLiteral("dir"), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    const QCommandLineOption appId(QStringLiteral("pusher-app-id"),
        QStringLiteral("Realtime application id, as a realtime server elsewhere knows it."),
        QStringLiteral("id"), QStringLiteral("dovrenta-sandbox"));
    const QCommandLineOption appKey(QStringLiteral("pusher-app-key"),
        QStringLiteral("Realtime application key (default: the one this build's application uses)."),
        QStringLiteral("key"), PusherServer::compiledAppKey());
    const QCommandLineOption relay(QStringLiteral("pusher-relay"),
        QStringLiteral("HTTP address of a Pusher-protocol server that also gets every event; its secret is "
                       "read from ")
            + QString::fromLatin1(pusherSecretVariable) + u'.',
        QStringLiteral("url"));
    const QCommandLineOption maxConnections(QStringLiteral("pusher-max-connections"),
        QStringLiteral("Most realtime connections open at once (0: no limit)."), QStringLiteral("count"),
        QStringLiteral("0"));
    parser.addOptions({ host, port, seed, stateDir, appId, appKey, relay, maxConnections });
    parser.process(app);

    Options options;
    bool portValid = false;
    options.port = parser.value(port).toUShort(&portValid);
    if (!options.address.setAddress(parser.value(host)) || !portValid) {
        return std::nullopt;
    }
    options.seedFile = parser.value(seed);
    options.stateDir = parser.value(stateDir);
    options.pusherAppId = parser.value(appId);
    options.pusherAppKey = parser.value(appKey);
    options.pusherRelay = QUrl(parser.value(relay), QUrl::StrictMode);
    bool countValid = false;
    options.pusherMaxConnections = parser.value(maxConnections).toInt(&countValid);
    if (!countValid || options.pusherMaxConnections < 0
        || (parser.isSet(relay) && !options.pusherRelay.isValid())) {
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dovrenta-sandbox"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<Options> parsed = readOptions(app);
    if (!parsed) {
        err << "dovrenta-sandbox: --host needs an IP address, --port a number from 0 to 65535, "
               "--pusher-max-connections a count and --pusher-relay an address"
            << Qt::endl;
        return 2;
    }
    const Options& options = *parsed;

    try {
        SandboxService service(
            options.seedFile.isEmpty() ? SandboxStore::builtIn() : SandboxStore::fromFile(options.seedFile),
            SandboxCertificates::inFolder(options.stateDir));
        PusherServer& pusher = service.pusher();
        const QByteArray secret = qgetenv(pusherSecretVariable);
        pusher.setCredentials(options.pusherAppKey, secret.isEmpty() ? PusherServer::randomSecret() : secret);
        PusherLimits limits;
        limits.maxConnections = options.pusherMaxConnections;
        pusher.setLimits(limits);
        if (!options.pusherRelay.isEmpty()) {
            if (secret.isEmpty()) {
                err << "dovrenta-sandbox: --pusher-relay needs the shared secret in " << pusherSecretVariable
                    << Qt::endl;
                return 2;
            }
            auto* relayTo = new PusherRelay(
                options.pusherRelay, options.pusherAppId, options.pusherAppKey, secret, &service);
            pusher.setRelay([relayTo](const QString& channel, const QString& event, const QByteArray& data) {
                relayTo->publish(channel, event, data);
            });
        }
        if (service.start(options.port, options.address) == 0) {
            err << "dovrenta-sandbox: cannot listen on " << options.address.toString() << " port "
                << options.port << " (in use, or not permitted)" << Qt::endl;
            return 1;
        }
        out << "Sandbox service listening on " << service.baseUrl().toString() << Qt::endl;
        out << "Certificate authority: " << QDir(options.stateDir).filePath(SandboxCertificates::caFileName())
            << Qt::endl;
        for (const SandboxTenant& tenant : service.store().tenants()) {
            out << (tenant.isDemo ? "Demo restaurant ID " : "Restaurant ID ") << tenant.code << ": "
                << tenant.name << Qt::endl;
            for (const SandboxStaffMember& member : tenant.staff) {
                if (member.roleSlugs.contains(QStringLiteral("super_admin"))) {
                    out << "Owner's number at " << tenant.code << ": " << member.mobileNumber << " ("
                        << member.name << ")" << Qt::endl;
                }
            }
        }

        TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TerminationSignals::received, &app, &QCoreApplication::quit);
        const int exitCode = QCoreApplication::exec();
        service.stop();
        out << "Sandbox service stopped" << Qt::endl;
        return exitCode;
    } catch (const std::runtime_error& error) {
        err << "dovrenta-sandbox: " << error.what() << Qt::endl;
        return 1;
    }
}

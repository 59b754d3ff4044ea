// dovrenta-sandbox: runs the sandbox service as a program, so that the
// application can be tried against the sample restaurant without an account.
#include "sandbox_service.h"
#include "termination_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

using namespace dovrenta::sandbox;

namespace {

struct Options {
    QHostAddress address;
    quint16 port = 0;
    QString seedFile; // empty: the built-in sample restaurant
    QString stateDir;
};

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
    parser.addOptions({ host, port, seed, stateDir });
    parser.process(app);

    Options options;
    bool portValid = false;
    options.port = parser.value(port).toUShort(&portValid);
    if (!options.address.setAddress(parser.value(host)) || !portValid) {
        return std::nullopt;
    }
    options.seedFile = parser.value(seed);
    options.stateDir = parser.value(stateDir);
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
        err << "dovrenta-sandbox: --host needs an IP address and --port a number from 0 to 65535" << Qt::endl;
        return 2;
    }
    const Options& options = *parsed;

    try {
        SandboxService service(
            options.seedFile.isEmpty() ? SandboxStore::builtIn() : SandboxStore::fromFile(options.seedFile),
            SandboxCertificates::inFolder(options.stateDir));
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

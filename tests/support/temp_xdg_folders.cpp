/*
 * Redirects the process environment into a temporary tree and puts it back on destruction. One
 * table drives the constructor, which makes each folder, saves the variable's old value and sets
 * the new one. The environment is shared by the whole process, so nested instances must end in
 * reverse order.
 */
#include "temp_xdg_folders.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace dovrenta::test {

namespace {

struct Folder {
    const char* variable;
    const char* relativePath;
};

constexpr Folder folders[] = {
    { "HOME", "home" },
    { "XDG_CONFIG_HOME", "home/.config" },
    { "XDG_DATA_HOME", "home/.local/share" },
    { "XDG_STATE_HOME", "home/.local/state" },
    { "XDG_CACHE_HOME", "home/.cache" },
    { "XDG_RUNTIME_DIR", "runtime" },
    { "TMPDIR", "tmp" },
};

} // namespace

TempXdgFolders::TempXdgFolders()
    : root_(QDir::tempPath() + QStringLiteral("/dovrenta-test-XXXXXX"))
{
    if (!root_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder for the test");
    }
    for (const Folder& folder : folders) {
        const QString path = root_.filePath(QString::fromLatin1(folder.relativePath));
        QDir().mkpath(path);
        const QByteArray name(folder.variable);
        // Unset is kept apart from empty, so that the destructor can unset the variable again.
        saved_[name] = qEnvironmentVariableIsSet(folder.variable)
            ? std::optional<QByteArray>(qgetenv(folder.variable))
            : std::nullopt;
        qputenv(folder.variable, QFile::encodeName(path));
    }
    // QStandardPaths expects the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home() + QStringLiteral("/Documents"));
}

TempXdgFolders::~TempXdgFolders()
{
    // Runs before root_ is destroyed, so the variables leave the tree before it is deleted.
    for (const auto& [name, value] : saved_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

QString TempXdgFolders::home() const
{
    return root_.filePath(QStringLiteral("home"));
}

} // namespace dovrenta::test

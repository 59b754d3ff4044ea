#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace dovrenta::test {

// Points HOME, TMPDIR and the XDG folders at a fresh temporary tree for its
// lifetime, so that QStandardPaths (documents, application data, runtime,
// temp) never reaches the user's real folders. The test main installs one for
// every test; tests may make their own nested ones.
class TempXdgFolders {
public:
    TempXdgFolders();
    ~TempXdgFolders();
    TempXdgFolders(const TempXdgFolders&) = delete;
    TempXdgFolders& operator=(const TempXdgFolders&) = delete;

    QString root() const { return root_.path(); }
    QString home() const;

private:
    QTemporaryDir root_;
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

} // namespace dovrenta::test

#pragma once

#include <QFileDevice>
#include <QString>

class QSaveFile;

// Files that hold a restaurant's data on a computer that other users share:
// readable and writable by their owner alone, in folders that only their
// owner may enter.
namespace dovrenta::private_files {

inline constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions ownerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes `folder` and every missing folder above it for their owner alone
// (0700); folders that exist keep their permissions. False when it cannot.
bool makeFolder(const QString& folder);

// Makes `folder` as makeFolder does, and closes it to everyone but its owner
// (0700) when it stands already and belongs to this user: a folder that an
// earlier version made open to all (0755) holds files that were readable by
// all. False when it cannot make it.
bool makePrivateFolder(const QString& folder);

// Opens `file` to write its new content for its owner alone (0600), before
// anything is written to it. False when it cannot.
bool openToReplace(QSaveFile& file);

} // namespace dovrenta::private_files

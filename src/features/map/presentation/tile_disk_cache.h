#pragma once

#include "features/map/presentation/web_mercator.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

namespace dovrenta {

// Tiles kept as files under one folder, at most `byteLimit` bytes in all:
// a write that passes the bound removes the oldest files until a quarter of
// the bound is free again. The files and their folders are their owner's
// alone (0600 in 0700), a folder made open to all before included from the
// first write on. Safe to use from several threads at once.
class TileDiskCache {
public:
    TileDiskCache(QString folder, qint64 byteLimit);

    std::optional<QByteArray> read(const TileKey& key) const;
    void write(const TileKey& key, const QByteArray& bytes);

    const QString& folder() const { return folder_; }
    // The bytes the cached files take, as last counted.
    qint64 usedBytes() const;

private:
    QString pathOf(const TileKey& key) const;
    // On the first write: closes the folder to others and counts what it holds.
    void countOnce();
    void trim();

    QString folder_;
    qint64 byteLimit_;
    mutable QMutex mutex_;
    qint64 usedBytes_ = -1; // not counted yet
};

} // namespace dovrenta

#pragma once

#include "core/database/sql/column.h"

#include <QString>

#include <string_view>
#include <tuple>

namespace dovrenta {

struct LocalSettings;
struct LocalSettingsCompanion;

// One row of local_settings.
struct LocalSetting {
    using Table = LocalSettings;
    using Companion = LocalSettingsCompanion;

    QString key;
    QString value;

    bool operator==(const LocalSetting&) const = default;
};

// The columns of a local_settings row to insert or update: each present or absent.
struct LocalSettingsCompanion {
    using Table = LocalSettings;
    using Row = LocalSetting;

    sql::Value<QString> key;
    sql::Value<QString> value;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalSettingsCompanion insert(QString key, QString value)
    {
        LocalSettingsCompanion companion;
        companion.key = std::move(key);
        companion.value = std::move(value);
        return companion;
    }

    bool operator==(const LocalSettingsCompanion&) const = default;
};

// Small settings and caches of every subsystem, as text under keys of their own.
struct LocalSettings {
    using Row = LocalSetting;
    using Companion = LocalSettingsCompanion;

    static constexpr std::string_view tableName = "local_settings";
    static constexpr std::string_view rowName = "LocalSetting";
    static constexpr std::string_view companionName = "LocalSettingsCompanion";
    static constexpr std::string_view primaryKey = "key";

    static constexpr auto key = sql::column("key", &LocalSetting::key, &LocalSettingsCompanion::key);
    static constexpr auto value = sql::column("value", &LocalSetting::value, &LocalSettingsCompanion::value);

    static constexpr auto columns = std::tuple { key, value };
};

} // namespace dovrenta

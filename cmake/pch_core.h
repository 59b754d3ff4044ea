// Precompiled header of the non-widget libraries: only stable third-party headers.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#pragma once

#include <QString>

namespace dovrenta {

// The options that name the cloud project the application belongs to.
struct FirebaseOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;

    bool operator==(const FirebaseOptions&) const = default;
};

} // namespace dovrenta

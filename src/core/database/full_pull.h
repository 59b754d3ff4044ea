#pragma once

#include <QRegularExpression>
#include <QString>

// Helpers of the full pulls, which replace local rows with the service's list
// (which rows they delete and which they leave alone: PullGuard, core/offline).
namespace dovrenta::full_pull {

// Whether `id` is an id given by the service (a UUID).
inline bool isServerId(const QString& id)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return uuid.match(id).hasMatch();
}

// A filter of rows that admits every row.
struct AnyRow {
    template <class Row> bool operator()(const Row&) const { return true; }
};

} // namespace dovrenta::full_pull

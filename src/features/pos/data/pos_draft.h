#pragma once

#include "core/database/tables/local_pos_drafts.h"
#include "features/pos/data/pos_records.h"

#include <QDateTime>
#include <QStringList>

namespace dovrenta {

// How far a saved draft has reached the service.
namespace pos_draft_status {
inline const QString pending = QStringLiteral("pending"); // written here, the send not yet answered
inline const QString failed = QStringLiteral("failed"); // the last send failed; syncError says why
inline const QString synced = QStringLiteral("synced"); // the copy the service returned or listed
// Deleted here while the service could not be reached: hidden, its DELETE sent again.
inline const QString deleted = QStringLiteral("deleted");
} // namespace pos_draft_status

// A cart put aside under a label, with what went with it; kept in
// local_pos_drafts and shared with the other devices through the service.
struct PosDraft {
    QString id;
    QString label;
    PosOrderType orderType = PosOrderType::eatIn;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerLocationId;
    std::optional<QString> deliveryAddress;
    std::optional<QString> diningAreaId;
    std::optional<QString> diningAreaName;
    std::optional<QString> diningTableId;
    std::optional<QString> diningTableName;
    std::optional<qint64> diningTableSeatCount;
    QList<PosCartItem> items;
    // Filled by the service; never sent.
    std::optional<QString> createdByUserId;
    std::optional<QString> createdByUserName;
    std::optional<QString> lastEditedByUserId;
    std::optional<QString> lastEditedByUserName;
    QStringList editorNames;
    QString syncStatus = pos_draft_status::synced;
    std::optional<QString> syncError;
    std::optional<QDateTime> lastSyncedAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The service's draft object, marked synced now. Never fails: a missing or
    // blank id gets a new one, a missing or blank label "POS draft", missing
    // times the current time.
    static PosDraft fromJson(const Json& value);
    static PosDraft fromLocal(const LocalPosDraft& row);
    // The body of a save: creator, editors and times are left to the service.
    Json toApiJson(const std::optional<QString>& lockSessionId = std::nullopt) const;
    LocalPosDraft toLocal() const;
    PosDraft withSync(QString status, std::optional<QString> error, std::optional<QDateTime> syncedAt) const;

    // Unit price times quantity over the lines.
    double total() const;
    // The customer, the table and, for delivery, the address, joined by " - "; else the label.
    QString contextLabel() const;

    bool operator==(const PosDraft&) const = default;
};

// A new draft id: a random UUID, version 4, from the system's secure source.
QString createPosDraftId();

} // namespace dovrenta

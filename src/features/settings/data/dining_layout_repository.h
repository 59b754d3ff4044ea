#pragma once

#include "core/state/providers.h"
#include "features/pos/data/pos_records.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;

// A dining area as the layout settings send it: without an id it is new;
// an edited one keeps its order number, a new one is sent without one.
struct DiningAreaDraft {
    std::optional<QString> id;
    QString name;
    std::optional<QString> floor;
    bool isActive = true;
    std::optional<qint64> sortOrder;

    Json toJson() const;
};

// A table of one area, the same way.
struct DiningTableDraft {
    std::optional<QString> id;
    QString diningAreaId;
    QString name;
    qint64 seatCount = 4;
    bool isActive = true;
    std::optional<qint64> sortOrder;

    Json toJson() const;
};

// The restaurant's dining areas and tables on the service; nothing of them is
// kept locally and every change is sent at once.
class DiningLayoutRepository : public std::enable_shared_from_this<DiningLayoutRepository> {
public:
    explicit DiningLayoutRepository(std::shared_ptr<ApiClient> api);

    // GET "/pos/dining-areas": the list, or the list under the data's own
    // "data"; an element that cannot be read is left out.
    QCoro::Task<QList<DiningArea>> fetchAreas();
    // POST a new area, PATCH an existing one.
    QCoro::Task<> saveArea(DiningAreaDraft area);
    QCoro::Task<> saveTable(DiningTableDraft table);

private:
    QCoro::Task<> save(QString collection, std::optional<QString> id, Json body);

    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<DiningLayoutRepository>> diningLayoutRepositoryProvider;
extern const FutureProvider<QList<DiningArea>> diningAreasProvider;

} // namespace dovrenta

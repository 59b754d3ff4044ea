#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace dovrenta {

class ApiClient;

// The point of sale's server data that screens show directly, as the
// service's JSON: its start data, the daily report, bills and table details.
class PosRepository {
public:
    explicit PosRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<Json> bootstrap();              // GET "/pos/bootstrap"
    QCoro::Task<Json> dailyReport();            // GET "/pos/reports/daily"
    QCoro::Task<Json> billDetails(QString billId);      // GET "/pos/bills/<id>"
    QCoro::Task<Json> tableDetails(QString tableId);    // GET "/pos/tables/<id>/details"
    QCoro::Task<Json> orderBills(QString orderId);      // GET "/orders/<id>/bills"

private:
    QCoro::Task<Json> fetch(QString path);

    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<PosRepository>> posRepositoryProvider;

// What the live events have fetched again (the realtime coordinator
// invalidates them); failures are the HTTP client's AppApiException.
extern const FutureProvider<Json> posBootstrapProvider;
extern const FutureProvider<Json> posDailyReportProvider;
extern const FutureFamily<QString, Json> posBillProvider;
extern const FutureFamily<QString, Json> posTableDetailsProvider;
extern const FutureFamily<QString, Json> orderBillsProvider;

} // namespace dovrenta

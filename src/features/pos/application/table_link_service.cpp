#include "features/pos/application/table_link_service.h"

#include "core/config/app_config.h"
#include "features/printing/application/print_documents.h"

#include <QUrl>

namespace dovrenta {

TableLinkService::TableLinkService()
    : TableLinkService(AppConfig::tableLauncherBaseUrl())
{ }

TableLinkService::TableLinkService(QString launcherBaseUrl)
    : launcherBaseUrl_(std::move(launcherBaseUrl))
{ }

QString TableLinkService::tableLauncherUrl(const QString& tableId) const
{
    const QUrl base(launcherBaseUrl_.trimmed());
    QUrl link;
    link.setScheme(base.scheme());
    link.setHost(base.host());
    const int defaultPort = base.scheme() == u"https" ? 443 : base.scheme() == u"http" ? 80 : -1;
    link.setPort(base.port() == defaultPort ? -1 : base.port());
    const QString origin = link.toString(QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
    return origin + u"/open/tables/" + QString::fromLatin1(QUrl::toPercentEncoding(tableId));
}

PrintJob TableLinkService::tableQrJob(const std::optional<DiningArea>& area, const DiningTable& table) const
{
    TableQrPage page {
        .tableName = table.name,
        .areaName = area ? std::optional(area->name) : std::nullopt,
        .link = tableLauncherUrl(table.id),
    };
    return PrintJob {
        .name = u"table-" + table.name + u"-qr",
        .pageLayout = tableQrPageLayout(),
        .paint = [page = std::move(page)](QPagedPaintDevice& device) { paintTableQrPage(device, page); },
    };
}

QCoro::Task<bool> TableLinkService::printTableQr(
    std::shared_ptr<PrintBackend> backend, std::optional<DiningArea> area, DiningTable table) const
{
    auto dialog = backend->printWithDialog(tableQrJob(area, table));
    co_return co_await std::move(dialog);
}

} // namespace dovrenta

// Links handed to the application: only a plain table id comes out of one,
// and that id's own links give it back.

#include "core/deeplink/app_link_intent_controller.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace dovrenta;
using fuzz::require;

namespace {

bool isPlainId(const QString& id)
{
    return !id.isEmpty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<QString> id
        = AppLinkIntentController::tableIdFromLink(QString::fromUtf8(fuzz::bytesOf(data, size)));
    if (!id) {
        return 0;
    }
    require(isPlainId(*id), "a table id is 1 to 128 ASCII letters, digits, '-' or '_'");
    for (const char* prefix : { "dovrenta://table/", "https://dovrenta.app/open/tables/",
             "https://dovrenta.app/#/open/tables/", "/admin/tables/" }) {
        require(AppLinkIntentController::tableIdFromLink(QLatin1String(prefix) + *id) == id,
            "the id's own links give it back");
    }
    return 0;
}

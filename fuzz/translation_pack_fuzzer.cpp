// Translation packs and language lists, as the service answers them and as
// they are stored: what is read is stored as it reads back.

#include "core/localization/app_language.h"
#include "core/localization/app_translation_pack.h"
#include "core/utils/format_error.h"
#include "fuzz_support.h"

using namespace dovrenta;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> value = json::parse(fuzz::bytesOf(data, size));
    if (!value) {
        return 0;
    }
    try {
        const AppTranslationPack pack = AppTranslationPack::fromJson(*value);
        require(AppTranslationPack::fromJson(pack.toJson()) == pack, "a stored pack reads back as itself");
    } catch (const FormatError&) {
        // Not an object, as documented.
    }
    try {
        for (const AppLanguage& language : parseLanguagesPayload(*value)) {
            require(AppLanguage::fromJson(language.toJson()) == language,
                "a stored language reads back as itself");
        }
    } catch (const FormatError&) {
        // An entry that is not an object (AppLanguage::fromJson), as documented.
    }
    return 0;
}

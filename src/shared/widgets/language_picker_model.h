#pragma once

#include "shared/widgets/language_picker.h"

namespace dovrenta {

class ProviderContainer;

// What the language selector shows now, from the stored choice, the service's
// language list and the active texts; a choice is stored and its texts loaded.
LanguagePickerModel languagePickerModel(ProviderContainer& container);

} // namespace dovrenta

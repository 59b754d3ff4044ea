/*
 * Maps each help article type to its translated label and to its icon, through two switches that
 * are to be kept in step when a type is added.
 */
#include "features/help/presentation/help_texts.h"

namespace dovrenta {

QString HelpTexts::typeLabel(HelpArticleType type) const
{
    switch (type) {
    case HelpArticleType::guide:
        return t("help.type.guide", "Guide");
    case HelpArticleType::tutorial:
        return t("help.type.tutorial", "Tutorial");
    case HelpArticleType::troubleshooting:
        return t("help.type.troubleshooting", "Troubleshooting");
    case HelpArticleType::reference:
        return t("help.type.reference", "Reference");
    }
    // Reached only by a value outside the enumerators, which reads as a guide. Without a default
    // case, compilers can warn about a type left out above.
    return t("help.type.guide", "Guide");
}

AppIcon helpArticleTypeIcon(HelpArticleType type)
{
    switch (type) {
    case HelpArticleType::guide:
        return AppIcon::menuBook;
    case HelpArticleType::tutorial:
        return AppIcon::route;
    case HelpArticleType::troubleshooting:
        return AppIcon::construction;
    case HelpArticleType::reference:
        return AppIcon::checklist;
    }
    return AppIcon::menuBook;
}

} // namespace dovrenta

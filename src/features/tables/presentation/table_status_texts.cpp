#include "features/tables/presentation/table_status_texts.h"

#include "core/localization/translation_key.h"
#include "shared/theme/theme_colors.h"

namespace dovrenta {

QString statusValueLabel(const AppTranslations& texts, const QString& prefix, const QString& value)
{
    return texts.t(translationKeyFromLabel(prefix, value), spacedWireValue(value));
}

QColor tableStatusColor(const QString& status, const ThemeColors& colors)
{
    // On the dark surfaces the lighter shades of the same hues, which keep
    // 4.5:1 against a chip's tinted fill.
    const bool dark = colors.isDark();
    if (status == u"free") {
        return QColor(dark ? 0xFF34D399u : 0xFF059669u);
    }
    if (status == u"occupied") {
        return colors.primary;
    }
    if (status == u"billed") {
        return QColor(dark ? 0xFFFBBF24u : 0xFFD97706u);
    }
    if (status == u"needs_cleaning") {
        return QColor(dark ? 0xFFC4B5FDu : 0xFF7C3AEDu);
    }
    return colors.onSurfaceVariant.isValid() ? colors.onSurfaceVariant : colors.onSurface;
}

QString tableStatusComment(const AppTranslations& texts, const QString& status)
{
    if (status == u"free") {
        return texts.t("tables.status.free.comment", "Ready for new customers.");
    }
    if (status == u"occupied") {
        return texts.t("tables.status.occupied.comment", "Customer session is active.");
    }
    if (status == u"billed") {
        return texts.t("tables.status.billed.comment", "Bill generated. Settle before opening the table.");
    }
    if (status == u"needs_cleaning") {
        return texts.t("tables.status.needs_cleaning.comment", "Waiting for cleaning before opening again.");
    }
    return texts.t("tables.status.unknown", "Status: {status}")
        .replace(QStringLiteral("{status}"), spacedWireValue(status));
}

QString tableActionTitle(const AppTranslations& texts, const TableStatusAction& action)
{
    const std::optional<QString> key
        = maybeTranslationKeyFromLabel(QStringLiteral("table.action"), action.label);
    return key ? texts.t(*key, action.label) : action.label;
}

AppIcon tableActionIcon(const TableStatusAction& action)
{
    if (action.targetStatus == u"occupied") {
        return AppIcon::seat;
    }
    return action.targetStatus == u"free" ? AppIcon::checkCircle : AppIcon::cleaning;
}

} // namespace dovrenta

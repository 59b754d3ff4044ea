/*
 * Stores how each area prints as JSON rows in the local settings and reads them back as
 * preferences. Reading an area goes from its watched keys through preferenceFromRows to fromJson,
 * which fills gaps with defaults; writing goes through toJson and an upsert under the key of the
 * area or kitchen. A kitchen is looked up under its own key first and then under the shared
 * kitchen ticket key. savePrintPreference ties the store to the providers: it writes, drops the
 * cached preference of the area and raises the save count, in that order.
 */
#include "features/printing/data/print_preferences.h"

#include "core/database/local_database_provider.h"

#include <algorithm>

namespace dovrenta {

// The result is part of setting keys and stored JSON, so changing a text here would cut off the
// rows already written under it.
QString printAreaKey(PrintArea area)
{
    switch (area) {
    case PrintArea::bill:
        return QStringLiteral("bill");
    case PrintArea::invoice:
        return QStringLiteral("invoice");
    case PrintArea::kitchenKot:
        return QStringLiteral("kitchen_kot");
    }
    return QStringLiteral("bill");
}

QString printAreaLabel(PrintArea area)
{
    switch (area) {
    case PrintArea::bill:
        return QStringLiteral("Bill / receipt");
    case PrintArea::invoice:
        return QStringLiteral("Invoice");
    case PrintArea::kitchenKot:
        return QStringLiteral("Kitchen KOT");
    }
    return QString();
}

QString printAreaLabelKey(PrintArea area)
{
    return u"settings.print.area." + printAreaKey(area);
}

QString receiptPrintSizeLabel(ReceiptPrintSize size)
{
    return size == ReceiptPrintSize::a4 ? QStringLiteral("A4") : receiptPrintSizeStoredText(size);
}

QString receiptPrintSizeStoredText(ReceiptPrintSize size)
{
    switch (size) {
    case ReceiptPrintSize::mm58:
        return QStringLiteral("58mm");
    case ReceiptPrintSize::mm80:
        return QStringLiteral("80mm");
    case ReceiptPrintSize::a4:
        return QStringLiteral("a4");
    }
    return QStringLiteral("80mm");
}

// The comparison is exact: the label "A4" is not the stored "a4" and would give the 80 mm roll, so
// text meant for storage comes from receiptPrintSizeStoredText.
ReceiptPrintSize receiptPrintSizeFromText(const QString& text)
{
    if (text == u"53mm" || text == u"58mm") {
        return ReceiptPrintSize::mm58;
    }
    return text == u"a4" ? ReceiptPrintSize::a4 : ReceiptPrintSize::mm80;
}

double receiptPrintSizeWidthPoints(ReceiptPrintSize size)
{
    switch (size) {
    case ReceiptPrintSize::mm58:
        return 164;
    case ReceiptPrintSize::mm80:
        return 226;
    case ReceiptPrintSize::a4:
        return 595;
    }
    return 226;
}

// A4 is its 297 mm rounded to 842 points. A roll has no page height of its own, so those are set
// numbers: 1600 points are about 564 mm and 2200 about 776 mm.
double receiptPrintSizeHeightPoints(ReceiptPrintSize size)
{
    switch (size) {
    case ReceiptPrintSize::mm58:
        return 1600;
    case ReceiptPrintSize::mm80:
        return 2200;
    case ReceiptPrintSize::a4:
        return 842;
    }
    return 2200;
}

namespace {

// A JSON boolean as it is; "true", "1", "yes" and "false", "0", "no" in any
// case and with spaces around; anything else is unset.
std::optional<bool> boolOrNull(const Json* value)
{
    // Unset is kept apart from false so that the reader can apply its own default: the one of the
    // area for the preview, true for the fallback.
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    const QString text = json::textForm(*value).trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"yes") {
        return true;
    }
    if (text == u"false" || text == u"0" || text == u"no") {
        return false;
    }
    return std::nullopt;
}

// The preference of `area` from its own row, else (for the bill) from the
// older size row; none without either or when the row is not valid JSON.
std::optional<PrintPreference> preferenceFromRows(PrintArea area, const std::vector<LocalSetting>& rows)
{
    const QString key = ReceiptPrintPreferences::keyFor(area);
    const auto row = std::ranges::find(rows, key, &LocalSetting::key);
    // The area's own row wins even when its text does not parse; the older row is not consulted
    // then.
    if (row != rows.end()) {
        const std::optional<Json> value = json::parse(row->value.toUtf8());
        return value ? std::optional(PrintPreference::fromJson(area, *value)) : std::nullopt;
    }
    const auto legacy = std::ranges::find(
        rows, QString::fromLatin1(ReceiptPrintPreferences::legacySizeKey), &LocalSetting::key);
    // The older row holds nothing but a size, so the other fields keep their defaults: the text
    // "58mm" gives mm58, no printer, an unset preview (off for a bill) and the fallback on.
    if (area == PrintArea::bill && legacy != rows.end()) {
        return PrintPreference { .area = area, .size = receiptPrintSizeFromText(legacy->value) };
    }
    return std::nullopt;
}

} // namespace

Json PrintPreference::toJson() const
{
    Json value = Json::object();
    value["area"] = printAreaKey(area).toStdString();
    value["size"] = receiptPrintSizeStoredText(size).toStdString();
    // The effective value is written, so a save fixes an unset preview: for an invoice it is
    // stored as true and no longer reads back as unset.
    value["preview_enabled"] = effectivePreview();
    value["fallback_to_dialog"] = fallbackToDialog;
    value["printer_url"] = json::optionalText(printerUrl);
    value["printer_name"] = json::optionalText(printerName);
    return value;
}

PrintPreference PrintPreference::fromJson(PrintArea area, const Json& value)
{
    // Valid JSON that is not an object, such as a bare number, is read as an empty object and
    // gives the defaults: mm80, an unset preview and the fallback on.
    const Json object = value.is_object() ? value : Json::object();
    const Json* size = json::present(object, "size");
    return PrintPreference {
        .area = area,
        .size = size ? receiptPrintSizeFromText(json::textForm(*size)) : ReceiptPrintSize::mm80,
        .previewEnabled = boolOrNull(json::find(object, "preview_enabled")),
        .fallbackToDialog = boolOrNull(json::find(object, "fallback_to_dialog")).value_or(true),
        .printerUrl = json::readTrimmedText(object, "printer_url"),
        .printerName = json::readTrimmedText(object, "printer_name"),
    };
}

ReceiptPrintPreferences::ReceiptPrintPreferences(std::shared_ptr<LocalDatabase> database)
    : database_(std::move(database))
{ }

QString ReceiptPrintPreferences::keyFor(PrintArea area)
{
    return u"print_preference_" + printAreaKey(area);
}

QString ReceiptPrintPreferences::kitchenKey(const QString& kitchenId)
{
    // Extends the shared kitchen ticket key by an underscore and the id: kitchen "7" has
    // print_preference_kitchen_kot_7. The underscore keeps even an empty id apart from the shared
    // row.
    return u"print_preference_kitchen_kot_" + kitchenId;
}

namespace {

// Must name each key that preferenceFromRows looks up; one left out would not be fetched, and a
// change of its row would go unnoticed by the stream.
QStringList watchedKeys(PrintArea area)
{
    QStringList keys { ReceiptPrintPreferences::keyFor(area) };
    if (area == PrintArea::bill) {
        keys.append(QString::fromLatin1(ReceiptPrintPreferences::legacySizeKey));
    }
    return keys;
}

} // namespace

Stream<std::optional<PrintPreference>> ReceiptPrintPreferences::watchPreference(PrintArea area) const
{
    return database_->localSettings()
        .select()
        .where(LocalSettings::key.isIn(watchedKeys(area)))
        .stream()
        .map([area](const std::vector<LocalSetting>& rows) { return preferenceFromRows(area, rows); });
}

QCoro::Task<std::optional<PrintPreference>> ReceiptPrintPreferences::readPreference(PrintArea area) const
{
    auto reading
        = database_->localSettings().select().where(LocalSettings::key.isIn(watchedKeys(area))).get();
    const std::vector<LocalSetting> rows = co_await std::move(reading);
    co_return preferenceFromRows(area, rows);
}

QCoro::Task<> ReceiptPrintPreferences::write(QString key, PrintPreference preference) const
{
    const QString text = QString::fromStdString(json::dump(preference.toJson()));
    auto written = database_->localSettings().upsert(LocalSettingsCompanion::insert(std::move(key), text));
    co_await std::move(written);
}

QCoro::Task<> ReceiptPrintPreferences::setPreference(PrintPreference preference) const
{
    // The key comes from the preference's own area, so the row and its content cannot disagree.
    auto written = write(keyFor(preference.area), preference);
    co_await std::move(written);
}

QCoro::Task<> ReceiptPrintPreferences::clearPreference(PrintArea area) const
{
    // For the bill, an older size row takes effect again once this row is gone.
    auto deleted = database_->localSettings().deleteWhere(LocalSettings::key.equals(keyFor(area)));
    co_await std::move(deleted);
}

QCoro::Task<std::optional<PrintPreference>> ReceiptPrintPreferences::getKitchenOverride(
    QString kitchenId) const
{
    auto reading = database_->localSettings()
                       .select()
                       .where(LocalSettings::key.equals(kitchenKey(kitchenId)))
                       .getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    if (!row) {
        co_return std::nullopt;
    }
    // An override that does not parse counts as none, so getKitchenPreference goes on to the
    // shared preference.
    const std::optional<Json> value = json::parse(row->value.toUtf8());
    co_return value ? std::optional(PrintPreference::fromJson(PrintArea::kitchenKot, *value)) : std::nullopt;
}

QCoro::Task<std::optional<PrintPreference>> ReceiptPrintPreferences::getKitchenPreference(
    QString kitchenId) const
{
    auto override = getKitchenOverride(std::move(kitchenId));
    std::optional<PrintPreference> own = co_await std::move(override);
    if (own) {
        co_return own;
    }
    auto shared = readPreference(PrintArea::kitchenKot);
    co_return co_await std::move(shared);
}

QCoro::Task<> ReceiptPrintPreferences::setKitchenPreference(
    QString kitchenId, PrintPreference preference) const
{
    // The area inside the preference is not checked: the key decides where it is stored, and
    // reading sets the kitchen ticket area again. An unset preview is still resolved by the given
    // area before it is written.
    auto written = write(kitchenKey(kitchenId), preference);
    co_await std::move(written);
}

QCoro::Task<> ReceiptPrintPreferences::clearKitchenPreference(QString kitchenId) const
{
    auto deleted = database_->localSettings().deleteWhere(LocalSettings::key.equals(kitchenKey(kitchenId)));
    co_await std::move(deleted);
}

void PrintPreferenceSaves::saved(PrintArea area)
{
    // The counts are changed in a copy and set as a whole. An area without an entry starts at 0,
    // so its first save gives 1.
    QMap<PrintArea, int> next = state();
    ++next[area];
    setState(std::move(next));
}

QCoro::Task<> savePrintPreference(ProviderContainer& container, PrintPreference preference)
{
    // Read before the preference is moved away. When storing throws, neither the reload nor the
    // count happens, so a raised count means that the write completed.
    const PrintArea area = preference.area;
    auto storing = container.read(receiptPrintPreferencesProvider)->setPreference(std::move(preference));
    co_await std::move(storing);
    container.invalidate(printPreferenceProvider(area));
    container.read(printPreferenceSavesProvider.notifier()).saved(area);
}

// Watching the database provider, instead of reading it once, gives a new store when the database
// is replaced.
const Provider<std::shared_ptr<ReceiptPrintPreferences>> receiptPrintPreferencesProvider {
    "receiptPrintPreferencesProvider",
    [](Ref& ref) { return std::make_shared<ReceiptPrintPreferences>(ref.watch(localDatabaseProvider)); }
};

const StreamFamily<PrintArea, std::optional<PrintPreference>> printPreferenceProvider {
    "printPreferenceProvider",
    [](Ref& ref, const PrintArea& area) {
        return ref.watch(receiptPrintPreferencesProvider)->watchPreference(area);
    }
};

} // namespace dovrenta

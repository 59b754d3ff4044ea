/*
 * Answers reads and writes of a restaurant's menu, held as JSON lists in its tenant: categories
 * with their subcategories, items and kitchens. Each request resolves its caller's tenant first
 * and reaches the lists by reference, so a write changes the stored menu directly. Categories and
 * items are saved whole through a reader that checks the body, while kitchens, subcategories and a
 * category's routing are changed key by key through mergeFields. Both ways fill a separate record
 * and store it only after the checks have passed, so a refused request leaves the stored record as
 * it was.
 */
#include "catalogue_routes.h"

#include "settings_routes.h"
#include "staff_routes.h"

namespace dovrenta::sandbox {

namespace {

// Matched exactly, case included: "veg" passes, "Veg" is refused.
const QStringList foodTypes { QStringLiteral("veg"), QStringLiteral("non_veg"), QStringLiteral("egg"),
    QStringLiteral("other") };

// The menu's list under `key`, by reference, so that callers can append to it or change its
// records in place. A missing or non-array value is first replaced by an empty array, which is why
// even a read needs a mutable tenant.
Json& listOf(SandboxTenant& tenant, const char* key)
{
    Json& list = tenant.menu[key];
    if (!list.is_array()) {
        list = Json::array();
    }
    return list;
}

// The first record of `list` with this id, or null. The pointer leads into the list itself and
// must not be used after the list grows, since appending can move the records.
Json* recordWithId(Json& list, const QString& id)
{
    for (Json& record : list) {
        if (json::readText(record, "id") == id) {
            return &record;
        }
    }
    return nullptr;
}

// Answers an id that matches no record of the caller's own lists; another restaurant's record is
// not found either, because only the caller's tenant is searched.
SandboxReply notFoundReply()
{
    return failureReply(404, notFound, QStringLiteral("The requested item could not be found."));
}

// The answer to writes on a demo tenant; save, createRecord and patchRecord each check for it
// before they read the body.
SandboxReply demoRefusal()
{
    return failureReply(403, demoReadOnly, QStringLiteral("The demo restaurant is read-only."));
}

// The body's optional text, or null.
Json optionalField(const Json& body, const char* key)
{
    return json::optionalText(json::readTrimmedText(body, key));
}

// Checks the category body and writes its fields into `category`; the refusal otherwise.
std::optional<SandboxReply> readCategory(const Json& body, Json& category)
{
    const QString name = json::readText(body, "name").trimmed();
    if (name.isEmpty()) {
        return invalidField("name", QStringLiteral("The category name is required."));
    }
    // The fields from here on are written whether or not the body carries them: a PUT without a
    // description clears it, and one without "is_active" makes the category active. Keys not named
    // here, such as "kitchen_id" and "subcategories", keep their stored values.
    category["name"] = name.toStdString();
    category["description"] = optionalField(body, "description");
    category["image_url"] = optionalField(body, "image_url");
    category["is_active"] = json::readBool(body, "is_active", true);
    category["sort_order"] = json::readInt(body, "sort_order");
    return std::nullopt;
}

// Checks the portions and writes them into `item` as a whole: one bad entry refuses the list, and
// `item` is touched only after the last entry has passed.
std::optional<SandboxReply> readPortions(const Json& body, Json& item)
{
    const Json* given = json::present(body, "portions");
    if (given == nullptr || !given->is_array() || given->empty()) {
        return invalidField("portions", QStringLiteral("Add at least one portion."));
    }
    Json portions = Json::array();
    for (const Json& entry : *given) {
        if (json::readText(entry, "name").trimmed().isEmpty() || json::readDouble(entry, "price") <= 0) {
            return invalidField(
                "portions", QStringLiteral("Every portion needs a name and a price above zero."));
        }
        // Copied whole, so further fields of the entry are kept as sent; only the id may be
        // replaced. For example "p7" stays "p7", while "x_portion_1" or a blank id gets a new one.
        Json portion = entry;
        const QString id = json::readText(entry, "id").trimmed();
        // Ids made on the device are the device's; the service names its own.
        portion["id"]
            = id.isEmpty() || id.contains(QStringLiteral("_portion_")) ? newRecordId() : id.toStdString();
        portions.push_back(portion);
    }
    item["portions"] = portions;
    return std::nullopt;
}

// Checks the item body against the restaurant's menu and writes its fields into `item`.
std::optional<SandboxReply> readItem(SandboxTenant& tenant, const Json& body, Json& item)
{
    const QString categoryId = json::readText(body, "category_id");
    // Looked up among the caller's own categories, and needed again below for the kitchen.
    const Json* category = recordWithId(listOf(tenant, "categories"), categoryId);
    if (category == nullptr) {
        return invalidField("category_id", QStringLiteral("Choose a category of this menu."));
    }
    const QString name = json::readText(body, "name").trimmed();
    if (name.isEmpty()) {
        return invalidField("name", QStringLiteral("The item name is required."));
    }
    if (json::readDouble(body, "price") <= 0) {
        return invalidField("price", QStringLiteral("Enter a price above zero."));
    }
    const QString foodType = json::readText(body, "food_type");
    if (!foodTypes.contains(foodType)) {
        return invalidField("food_type", QStringLiteral("Choose a food type."));
    }
    // The last check that can refuse; the other fields are written only after it.
    if (auto refusal = readPortions(body, item)) {
        return refusal;
    }
    QStringList ingredients;
    for (const Json& ingredient : json::readList(body, "ingredients")) {
        ingredients.append(json::textForm(ingredient));
    }
    // The item is prepared where its category is.
    const std::optional<QString> kitchenId = json::readTrimmedText(*category, "kitchen_id");
    // The kitchen comes from the category and never from the item's body. If the category names
    // none, both kitchen fields are null; if its id is not among the restaurant's kitchens, the id
    // is kept and the name is null.
    const Json* kitchen = kitchenId ? recordWithId(listOf(tenant, "kitchens"), *kitchenId) : nullptr;
    item["category_id"] = categoryId.toStdString();
    item["subcategory_id"] = optionalField(body, "subcategory_id");
    item["name"] = name.toStdString();
    item["description"] = optionalField(body, "description");
    item["image_url"] = optionalField(body, "image_url");
    item["price"] = json::readDouble(body, "price");
    item["food_type"] = foodType.toStdString();
    item["ingredients"] = json::textList(ingredients);
    item["is_available"] = json::readBool(body, "is_available", true);
    item["sort_order"] = json::readInt(body, "sort_order");
    item["kitchen_id"] = json::optionalText(kitchenId);
    item["kitchen_name"]
        = json::optionalText(kitchen ? json::readTrimmedText(*kitchen, "name") : std::nullopt);
    return std::nullopt;
}

using Reader = std::function<std::optional<SandboxReply>(SandboxTenant&, const Json&, Json&)>;

// POST (no id) or PUT (an id) of one record of the menu's list `key`.
SandboxReply save(SandboxTenant& tenant, const SandboxRequest& request, const char* key, const QString& id,
    const Reader& read, const QString& savedMessage)
{
    // Checked first, so a demo restaurant gets this refusal even for an unknown id.
    if (tenant.isDemo) {
        return demoRefusal();
    }
    std::optional<Json> body = request.json();
    if (!body || !body->is_object()) {
        // A missing or non-object body is treated as one without fields, which leaves the refusal
        // to the reader and its field messages.
        body = Json::object();
    }
    Json& list = listOf(tenant, key);
    Json* stored = id.isEmpty() ? nullptr : recordWithId(list, id);
    if (!id.isEmpty() && stored == nullptr) {
        return notFoundReply();
    }
    // The reader works on a copy, so a refusal halfway through leaves the stored record intact,
    // and fields it does not write survive a PUT. The nested braces make an object with one "id"
    // member, not an array.
    Json record = stored ? *stored : Json { { "id", newRecordId() } };
    if (auto refusal = read(tenant, *body, record)) {
        return *refusal;
    }
    if (stored) {
        *stored = record;
    } else {
        list.push_back(record);
    }
    return successReply(record, savedMessage);
}

// Whether `kitchenId` is a kitchen of another restaurant of `store` than `tenant`.
bool isForeignKitchen(SandboxStore& store, SandboxTenant& tenant, const QString& kitchenId)
{
    // An id among the restaurant's own kitchens is settled here, so the search below can include
    // the tenant itself without harm. An id that no restaurant has is not foreign and passes.
    if (recordWithId(listOf(tenant, "kitchens"), kitchenId) != nullptr) {
        return false;
    }
    return std::any_of(store.tenants().begin(), store.tenants().end(), [&kitchenId](SandboxTenant& other) {
        return recordWithId(listOf(other, "kitchens"), kitchenId) != nullptr;
    });
}

// Writes the body's `keys` that it carries into `record`, a name only when it
// is not blank, print copies only from 1 to 10, a kitchen never one of another
// restaurant of `store`.
std::optional<SandboxReply> mergeFields(SandboxStore& store, SandboxTenant& tenant, const Json& body,
    std::initializer_list<const char*> keys, Json& record)
{
    // Only the listed keys are looked at, so a body cannot change "id" or add fields of its own.
    // Keys are written as they pass, and a later one may still refuse; callers therefore hand in a
    // record that is not yet stored.
    for (const char* key : keys) {
        const Json* value = json::find(body, key);
        if (value == nullptr) {
            continue;
        }
        // Compared as string_view because == on two const char pointers would compare addresses,
        // not text.
        if (std::string_view(key) == "name" && json::textForm(*value).trimmed().isEmpty()) {
            return invalidField("name", QStringLiteral("The name is required."));
        }
        // The integer test must come first, as it guards the reads of the number. So 1 and 10
        // pass, while 0, 11, 2.5 and the text "3" are refused.
        if (std::string_view(key) == "print_copies"
            && (!value->is_number_integer() || value->get<qint64>() < 1 || value->get<qint64>() > 10)) {
            return invalidField("print_copies", QStringLiteral("Print 1 to 10 copies."));
        }
        // An explicit null skips the check and is stored, which removes the kitchen from the
        // record.
        if (std::string_view(key) == "kitchen_id" && !value->is_null()
            && isForeignKitchen(store, tenant, json::textForm(*value))) {
            return invalidField("kitchen_id", QStringLiteral("This kitchen is another restaurant's."));
        }
        record[key] = *value;
    }
    return std::nullopt;
}

// Copying an initializer_list does not copy its elements. The route handlers keep such copies, so
// these lists must stay at namespace scope, where their arrays last as long as the program.
const std::initializer_list<const char*> kitchenKeys { "name", "label", "is_default", "is_active",
    "is_accepting_orders", "use_default_printer", "auto_print_kot", "print_copies" };
// Shared by categories and subcategories, the records that can name a kitchen.
const std::initializer_list<const char*> routingKeys { "name", "kitchen_id", "is_active" };

// Creates a record from the body's `keys` and appends it to `list`.
SandboxReply createRecord(SandboxStore& store, SandboxTenant& tenant, const SandboxRequest& request,
    std::initializer_list<const char*> keys, Json& list)
{
    if (tenant.isDemo) {
        return demoRefusal();
    }
    const std::optional<Json> body = objectBody(request);
    // mergeFields checks a name only when the body carries one, so a new record's missing name has
    // to be caught here.
    if (!body || json::find(*body, "name") == nullptr) {
        return invalidField("name", QStringLiteral("The name is required."));
    }
    Json record { { "id", newRecordId() } };
    if (auto refusal = mergeFields(store, tenant, *body, keys, record)) {
        return *refusal;
    }
    list.push_back(record);
    return successReply(record, QStringLiteral("Saved."));
}

// Changes the body's `keys` of a stored record.
SandboxReply patchRecord(SandboxStore& store, SandboxTenant& tenant, const SandboxRequest& request,
    std::initializer_list<const char*> keys, Json* record)
{
    if (tenant.isDemo) {
        return demoRefusal();
    }
    // Callers pass the result of their lookup unchecked; null means that the id was not found.
    if (record == nullptr) {
        return notFoundReply();
    }
    const std::optional<Json> body = objectBody(request);
    Json changed = *record;
    // Without a usable body there is nothing to merge, and the record is answered unchanged as
    // saved.
    if (auto refusal = mergeFields(store, tenant, body.value_or(Json::object()), keys, changed)) {
        return *refusal;
    }
    *record = changed;
    return successReply(changed, QStringLiteral("Saved."));
}

// Subcategories are nested in their categories and the route gives only the subcategory's id, so
// each category is searched in turn until the first match.
Json* subcategoryWithId(SandboxTenant& tenant, const QString& id)
{
    for (Json& category : listOf(tenant, "categories")) {
        // Looked up with find rather than [], which would add an empty "subcategories" member to
        // categories that have none.
        const auto subcategories = category.find("subcategories");
        if (subcategories == category.end() || !subcategories->is_array()) {
            continue;
        }
        if (Json* found = recordWithId(*subcategories, id)) {
            return found;
        }
    }
    return nullptr;
}

// The kitchens and the kitchens that prepare each category and subcategory.
void addRoutingRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store)
{
    const QString kitchens = apiRoute("/kitchens");
    router.add("GET", kitchens,
        forStaff(sessions, [&store](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
            return successReply(listOf(tenantOf(store, caller), "kitchens"));
        }));
    router.add("POST", kitchens,
        forStaff(sessions,
            [&store](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
                SandboxTenant& tenant = tenantOf(store, caller);
                return createRecord(store, tenant, request, kitchenKeys, listOf(tenant, "kitchens"));
            }));
    // PATCH changes single keys, unlike the PUT of a category, which rewrites its fields; the
    // kitchen of a category is set through this route.
    const struct {
        const char* path;
        const char* list;
        std::initializer_list<const char*> keys;
    } patches[] = { { "/kitchens/{id}", "kitchens", kitchenKeys },
        { "/catalog/categories/{id}", "categories", routingKeys } };
    for (const auto& patch : patches) {
        router.add("PATCH", apiRoute(patch.path),
            forStaff(sessions,
                [&store, list = patch.list, keys = patch.keys](
                    const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                    SandboxTenant& tenant = tenantOf(store, caller);
                    return patchRecord(store, tenant, request, keys,
                        recordWithId(listOf(tenant, list), params.value(QStringLiteral("id"))));
                }));
    }
    router.add("POST", apiRoute("/catalog/categories/{id}/subcategories"),
        forStaff(sessions,
            [&store](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                SandboxTenant& tenant = tenantOf(store, caller);
                Json* category
                    = recordWithId(listOf(tenant, "categories"), params.value(QStringLiteral("id")));
                if (category == nullptr) {
                    return notFoundReply();
                }
                // A category without this list gets an empty one, so that the new subcategory can
                // be appended in place.
                Json& subcategories = (*category)["subcategories"];
                if (!subcategories.is_array()) {
                    subcategories = Json::array();
                }
                return createRecord(store, tenant, request, routingKeys, subcategories);
            }));
    router.add("PATCH", apiRoute("/catalog/subcategories/{id}"),
        forStaff(sessions,
            [&store](const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                SandboxTenant& tenant = tenantOf(store, caller);
                return patchRecord(store, tenant, request, routingKeys,
                    subcategoryWithId(tenant, params.value(QStringLiteral("id"))));
            }));
}

} // namespace

void addCatalogueRoutes(SandboxRouter& router, SandboxSessions& sessions, SandboxStore& store)
{
    // readCategory needs no tenant; the lambda drops it to fit the signature that save calls.
    const Reader category
        = [](SandboxTenant&, const Json& body, Json& record) { return readCategory(body, record); };
    const Reader item = &readItem;
    const struct {
        const char* path;
        const char* key;
        Reader read;
        QString saved;
    } lists[] = {
        { "/catalog/categories", "categories", category, QStringLiteral("Category saved.") },
        { "/catalog/items", "items", item, QStringLiteral("Catalogue item saved.") },
    };
    // One round per list adds its GET, POST and PUT. The handlers copy what they need from
    // `lists`, which ends with this function.
    for (const auto& list : lists) {
        const QString path = apiRoute(list.path);
        const char* key = list.key;
        router.add("GET", path,
            forStaff(sessions,
                [&store, key](const SandboxCaller& caller, const SandboxRequest&, const RouteParams&) {
                    return successReply(listOf(tenantOf(store, caller), key));
                }));
        router.add("POST", path,
            forStaff(sessions,
                [&store, key, read = list.read, saved = list.saved](
                    const SandboxCaller& caller, const SandboxRequest& request, const RouteParams&) {
                    // The empty id tells save to create a record instead of replacing one.
                    return save(tenantOf(store, caller), request, key, QString(), read, saved);
                }));
        router.add("PUT", path + QStringLiteral("/{id}"),
            forStaff(sessions,
                [&store, key, read = list.read, saved = list.saved](
                    const SandboxCaller& caller, const SandboxRequest& request, const RouteParams& params) {
                    return save(tenantOf(store, caller), request, key, params.value(QStringLiteral("id")),
                        read, saved);
                }));
    }
    addRoutingRoutes(router, sessions, store);
}

} // namespace dovrenta::sandbox

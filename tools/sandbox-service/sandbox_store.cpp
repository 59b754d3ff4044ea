/*
 * Turns the seed JSON into a checked SandboxStore, or refuses it with a SeedError. Data flows from
 * builtIn to fromFile to fromJson, which reads each tenant and, within it, each staff member
 * through a SeedReader bound to one JSON object and a text naming its place. Kind and format
 * checks sit in the reader, while checks for repeated ids, codes and mobile numbers sit in the
 * loops that see the neighbours. Reading stops at the first fault, so a caller never receives a
 * partly filled store.
 */
#include "sandbox_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace dovrenta::sandbox {

namespace {

// Accepts hex digits in either case, which is why the duplicate checks below compare ids in lower
// case.
const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern;
}

const QRegularExpression& restaurantCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{8}$"));
    return pattern;
}

const QRegularExpression& mobileNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[6-9][0-9]{9}$"));
    return pattern;
}

bool isRoleSlug(const QString& slug)
{
    static const QSet<QString> slugs {
        QStringLiteral("super_admin"),
        QStringLiteral("admin"),
        QStringLiteral("manager"),
        QStringLiteral("receptionist"),
        QStringLiteral("waiter"),
        QStringLiteral("table_runner"),
        QStringLiteral("chef"),
        QStringLiteral("delivery_agent"),
        QStringLiteral("cleaner"),
    };
    return slugs.contains(slug);
}

// Callers rely on this not returning: they go on to use the value they have just checked. Both
// parts go into a single arg call, so a "%1" that happens to stand in the place or in a quoted
// seed value is not replaced a second time.
[[noreturn]] void seedFault(const QString& where, const QString& what)
{
    throw SeedError(QStringLiteral("seed: %1 %2").arg(where, what).toStdString());
}

// Reads the fields of one object of the seed; every fault names the place.
class SeedReader {
public:
    // The reader keeps a reference to the object, not a copy, so the JSON must outlive it.
    // Checking the kind here lets the other methods look up keys without asking again whether they
    // have an object.
    SeedReader(const Json& object, QString where)
        : object_(object)
        , where_(std::move(where))
    {
        if (!object_.is_object()) {
            fail(QStringLiteral("is not an object"));
        }
    }

    [[noreturn]] void fail(const QString& what) const { seedFault(where_, what); }

    // For required fields: absent, null, empty and blank values all fail. The trim serves only the
    // test, and the text is returned with its spaces as written.
    QString text(std::string_view key) const
    {
        const std::optional<QString> value = optionalText(key);
        if (!value || value->trimmed().isEmpty()) {
            fail(QStringLiteral("needs a text \"%1\"").arg(name(key)));
        }
        return *value;
    }

    // Absent and null both give nullopt, while an empty text stays an empty text. A value of
    // another kind, such as a number, is a fault and not a missing value.
    std::optional<QString> optionalText(std::string_view key) const
    {
        expect(key, &Json::is_string, "a text");
        const Json* value = json::find(object_, key);
        return value != nullptr && !value->is_null() ? std::optional<QString>(json::textForm(*value))
                                                     : std::nullopt;
    }

    // The pattern sees the untrimmed text, and the patterns used here are anchored at both ends,
    // so " ABCD1234" with its leading space is refused as a restaurant code.
    QString matching(
        std::string_view key, const QRegularExpression& pattern, const QString& description) const
    {
        const QString value = text(key);
        if (!pattern.match(value).hasMatch()) {
            fail(QStringLiteral("has a \"%1\" that is not %2: %3").arg(name(key), description, value));
        }
        return value;
    }

    bool flag(std::string_view key, bool fallback) const
    {
        expect(key, &Json::is_boolean, "true or false");
        return json::readBool(object_, key, fallback);
    }

    // Only the kind of the list itself is checked here; its elements are up to the caller.
    const Json& list(std::string_view key) const
    {
        expect(key, &Json::is_array, "a list");
        return json::readList(object_, key);
    }

    const Json& object(std::string_view key) const
    {
        expect(key, &Json::is_object, "an object");
        return json::readObject(object_, key);
    }

    QString roleSlug(std::string_view key) const
    {
        const QString slug = text(key);
        if (!isRoleSlug(slug)) {
            fail(QStringLiteral("has an unknown role \"%1\"").arg(slug));
        }
        return slug;
    }

    QStringList roleSlugs(std::string_view key) const
    {
        QStringList slugs;
        for (const Json& value : list(key)) {
            // An element that is not a text becomes an empty slug, which is no known role, so one
            // test catches both a wrong kind and an unknown name.
            const QString slug = value.is_string() ? json::textForm(value) : QString();
            if (!isRoleSlug(slug)) {
                fail(
                    QStringLiteral("has an unknown role %1 in \"%2\"").arg(json::textForm(value), name(key)));
            }
            slugs.append(slug);
        }
        return slugs;
    }

private:
    // Passes the length along because a string_view need not end in a null character.
    static QString name(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

    // An absent or null value passes; any other must be of the kind asked for.
    void expect(std::string_view key, bool (Json::*isKind)() const noexcept, const char* kind) const
    {
        const Json* value = json::find(object_, key);
        // The kind test is a pointer to one of Json's own is_... members, so a single function
        // serves texts, flags, lists and objects.
        if (value != nullptr && !value->is_null() && !(value->*isKind)()) {
            fail(QStringLiteral("has a \"%1\" that is not %2").arg(name(key), QLatin1String(kind)));
        }
    }

    const Json& object_;
    QString where_;
};

// The primary role and the list of role slugs are each checked against the known slugs but not
// against each other, so the primary role need not be in the list.
SandboxStaffMember readStaffMember(const Json& value, const QString& where)
{
    const SeedReader reader(value, where);
    SandboxStaffMember member;
    member.id = reader.matching("id", uuidPattern(), QStringLiteral("a UUID"));
    member.name = reader.text("name");
    member.mobileNumber = reader.matching(
        "mobile_number", mobileNumberPattern(), QStringLiteral("a ten-digit Indian mobile number"));
    member.role = reader.roleSlug("role");
    member.roleSlugs = reader.roleSlugs("role_slugs");
    member.isActive = reader.flag("is_active", true);
    member.employeeCode = reader.optionalText("employee_code");
    member.upiId = reader.optionalText("upi_id");
    member.upiPayeeName = reader.optionalText("upi_payee_name");
    return member;
}

SandboxTenant readTenant(const Json& value, const QString& where)
{
    const SeedReader reader(value, where);
    SandboxTenant tenant;
    tenant.id = reader.matching("id", uuidPattern(), QStringLiteral("a UUID"));
    tenant.code
        = reader.matching("code", restaurantCodePattern(), QStringLiteral("eight capitals or digits"));
    tenant.name = reader.text("name");
    tenant.logoPath = reader.optionalText("logo_path");
    tenant.isDemo = reader.flag("is_demo", false);
    tenant.demoRoles = reader.roleSlugs("demo_roles");
    // For the menu, the dining areas and the orders only the outer kind is checked; what they
    // contain is taken over as it stands.
    tenant.menu = reader.object("menu");
    tenant.diningAreas = reader.list("dining_areas");
    tenant.orders = reader.list("orders");

    QSet<QString> ids;
    QSet<QString> mobileNumbers;
    const Json& staff = reader.list("staff");
    for (std::size_t index = 0; index < staff.size(); ++index) {
        // Counts from one and ends in a comma so that the fault reads on as a sentence: index 1 in
        // the first tenant gives "seed: tenant 1, staff member 2, needs a text "name"".
        const QString memberPlace = QStringLiteral("%1, staff member %2,").arg(where).arg(index + 1);
        SandboxStaffMember member = readStaffMember(staff[index], memberPlace);
        // Sign-in finds a member by mobile number within one tenant and takes the first match, so
        // a repeated number would hide the later member. The sets are local to this tenant: the
        // same number may appear in two restaurants.
        if (ids.contains(member.id.toLower()) || mobileNumbers.contains(member.mobileNumber)) {
            seedFault(memberPlace, QStringLiteral("repeats the id or mobile number of another"));
        }
        ids.insert(member.id.toLower());
        mobileNumbers.insert(member.mobileNumber);
        tenant.staff.push_back(std::move(member));
    }
    return tenant;
}

} // namespace

SandboxStore SandboxStore::fromJson(const Json& seed)
{
    const SeedReader reader(seed, QStringLiteral("root"));
    const Json& tenants = reader.list("tenants");
    // A store without a restaurant would leave nothing to resolve, so an empty list is a fault.
    if (tenants.empty()) {
        reader.fail(QStringLiteral("has no \"tenants\""));
    }
    SandboxStore store;
    QSet<QString> ids;
    QSet<QString> codes;
    for (std::size_t index = 0; index < tenants.size(); ++index) {
        const QString place = QStringLiteral("tenant %1").arg(index + 1);
        SandboxTenant tenant = readTenant(tenants[index], place);
        // Ids are compared in lower case, so two spellings of one UUID count as a repeat. Codes
        // need no such step, since their pattern admits capitals and digits only.
        if (ids.contains(tenant.id.toLower()) || codes.contains(tenant.code)) {
            seedFault(place, QStringLiteral("repeats the id or code of another tenant"));
        }
        ids.insert(tenant.id.toLower());
        codes.insert(tenant.code);
        store.tenants_.push_back(std::move(tenant));
    }
    return store;
}

// An unreadable file, text that is not JSON and a faulty seed all end in a SeedError, so callers
// have one type to catch.
SandboxStore SandboxStore::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SeedError(
            QStringLiteral("seed: cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    const std::optional<Json> seed = json::parse(file.readAll());
    if (!seed) {
        throw SeedError(QStringLiteral("seed: %1 is not JSON").arg(path).toStdString());
    }
    return fromJson(*seed);
}

SandboxStore SandboxStore::builtIn()
{
    // The ":/" prefix names a Qt resource compiled into the program, so this needs no file on
    // disk. The seed still goes through the same checks as one from outside.
    return fromFile(QStringLiteral(":/sandbox/seed/sample_restaurant.json"));
}

} // namespace dovrenta::sandbox

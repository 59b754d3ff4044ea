#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace dovrenta::sandbox {

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member of a restaurant's staff: a user who signs in with the mobile number.
struct SandboxStaffMember {
    QString id;
    QString name;
    QString mobileNumber; // ten digits, without the country code
    QString role; // the primary role's slug
    QStringList roleSlugs;
    bool isActive = true;
    std::optional<QString> employeeCode;
    std::optional<QString> upiId;
    std::optional<QString> upiPayeeName;
};

// A restaurant the sandbox serves. Identity and staff are typed, since sign-in
// and tenant lookup work on them; the rest stays in the service's own JSON
// form, ready to be answered.
struct SandboxTenant {
    QString id; // UUID
    QString code; // the restaurant ID: eight capitals or digits
    QString name;
    std::optional<QString> logoPath; // path of the logo on the sandbox
    bool isDemo = false;
    QStringList demoRoles;
    std::vector<SandboxStaffMember> staff;
    Json menu = Json::object(); // "kitchens", "categories", "items"
    Json diningAreas = Json::array(); // each area with its "tables"
    Json orders = Json::array();
};

// The data the sandbox serves, loaded from a seed file. The seed is checked
// as a whole on loading; a seed with a fault is refused with a SeedError that
// says where the fault is.
class SandboxStore {
public:
    static SandboxStore fromJson(const Json& seed);
    static SandboxStore fromFile(const QString& path);
    // The sample restaurant built into the sandbox (seed/sample_restaurant.json).
    static SandboxStore builtIn();

    const std::vector<SandboxTenant>& tenants() const { return tenants_; }
    // For the endpoints that change a restaurant's data.
    std::vector<SandboxTenant>& tenants() { return tenants_; }

private:
    std::vector<SandboxTenant> tenants_;
};

} // namespace dovrenta::sandbox

/*
 * Turns the typed text of the settings dialogs into checked values and verdicts, and a fetched
 * list of roles and permissions into what is shown. The functions keep no state and work from
 * their arguments alone; unusable input comes back as a result rather than as an exception. The
 * verdicts of checkArea and checkTable rest on isNumericFloor and parseSeats, so a change to
 * either of those also changes what Save accepts.
 */
#include "features/settings/application/settings_forms.h"

#include <algorithm>

#include <QLocale>
#include <QRegularExpression>

namespace dovrenta {

TaxRateInput parseTaxRate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return { true, std::nullopt };
    }
    // The point may stand without digits after it, so "5." passes while ".5" and "12.345" do not.
    // Signs and exponents are barred here, which is why no check for negative rates follows.
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(\\.\\d{0,2})?$"));
    if (!number.match(trimmed).hasMatch()) {
        return {};
    }
    // The C locale takes the point as the decimal separator whatever language the system uses.
    const double rate = QLocale::c().toDouble(trimmed);
    // Three digits still allow up to 999.99, so the upper bound is checked on the number: "100.00"
    // gives 100, "100.01" is refused.
    return rate <= 100 ? TaxRateInput { true, rate } : TaxRateInput {};
}

QString formatTaxRate(const std::optional<double>& rate)
{
    // QString::number ignores the locale, so 7.5 becomes "7.50", which parseTaxRate can read back.
    return rate ? QString::number(*rate, 'f', 2) : QString();
}

bool isNumericFloor(const std::optional<QString>& floor)
{
    const QString text = floor.value_or(QString()).trimmed();
    // all_of holds for an empty text, which is what makes a missing or blank floor numeric. The
    // explicit range keeps out digits of other scripts, which QChar::isDigit would accept.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

LayoutInput checkArea(const QString& name, const QString& floor, bool lettersAllowed)
{
    // The name is tested first, so a nameless area is ignored even when its floor would need
    // letters.
    if (name.trimmed().isEmpty()) {
        return LayoutInput::ignore;
    }
    return lettersAllowed || isNumericFloor(floor) ? LayoutInput::save : LayoutInput::floorNeedsLetters;
}

qint64 parseSeats(const QString& text)
{
    bool ok = false;
    // An empty text, "4.5" and a number too large for 64 bits all clear ok, and checkTable then
    // treats them like a typed 0.
    const qint64 seats = text.trimmed().toLongLong(&ok);
    return ok ? seats : 0;
}

LayoutInput checkTable(const QString& name, const QString& seats)
{
    return name.trimmed().isEmpty() || parseSeats(seats) <= 0 ? LayoutInput::ignore : LayoutInput::save;
}

RolePermissionStatus rolePermissionStatus(const RoleDefinition& role, const QString& key)
{
    // An override counts as custom even when it agrees with the role's default.
    if (const std::optional<PermissionOverride> custom = role.overrideFor(key)) {
        return custom->isAllowed ? RolePermissionStatus::customAllowed : RolePermissionStatus::customDenied;
    }
    return role.defaultAllows(key) ? RolePermissionStatus::defaultAllowed
                                   : RolePermissionStatus::defaultDenied;
}

QList<PermissionModule> groupByModule(const QList<PermissionDefinition>& catalogue)
{
    QList<PermissionModule> modules;
    for (const PermissionDefinition& permission : catalogue) {
        // Searching all groups lets a module's permissions lie apart in the catalogue: modules a,
        // b, a give a with two permissions, then b with one.
        auto group = std::find_if(modules.begin(), modules.end(),
            [&](const PermissionModule& module) { return module.module == permission.module; });
        if (group == modules.end()) {
            modules.append({ permission.module, {} });
            // Appending may move the list's storage, so the iterator is taken anew.
            group = std::prev(modules.end());
        }
        group->permissions.append(permission);
    }
    return modules;
}

QString moduleTitle(const QString& module)
{
    // replace works in place, hence the copy.
    return QString(module).replace(u'_', u' ').toUpper();
}

std::optional<RoleDefinition> shownRole(const QList<RoleDefinition>& roles, const QString& selectedSlug)
{
    for (const RoleDefinition& role : roles) {
        if (role.slug == selectedSlug) {
            return role;
        }
    }
    return roles.isEmpty() ? std::nullopt : std::optional<RoleDefinition>(roles.first());
}

QList<RoleDefinition> filterRoles(const QList<RoleDefinition>& roles, const QString& query)
{
    // Every text contains an empty needle, so a blank query returns all roles in their order.
    const QString needle = query.trimmed();
    QList<RoleDefinition> matches;
    for (const RoleDefinition& role : roles) {
        const bool found = role.name.contains(needle, Qt::CaseInsensitive)
            || role.slug.contains(needle, Qt::CaseInsensitive)
            || role.description.value_or(QString()).contains(needle, Qt::CaseInsensitive);
        if (found) {
            matches.append(role);
        }
    }
    return matches;
}

} // namespace dovrenta

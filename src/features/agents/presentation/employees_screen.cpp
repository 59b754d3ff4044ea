/*
 * Lists the locally stored employees and narrows them by role and by inactivity, while a pull of
 * the staff directories runs beside the binding that delivers the rows. The chosen filters, the
 * last list received and the last pull failure are kept as fields, and one redraw turns them into
 * chips, tiles and the state of the view. Chip clicks, new rows and the end of a pull all lead to
 * that redraw. Roles are mapped to a directory both for the create button and for opening a tile,
 * so the two agree on which roles have screens of their own.
 */
#include "features/agents/presentation/employees_screen.h"

#include "core/security/staff_roles.h"
#include "features/agents/data/agents_repository.h"
#include "features/agents/presentation/staff_directory_texts.h"
#include "features/agents/presentation/staff_widgets.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/card_button.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/tinted_chip.h"
#include "shared/widgets/widget_parts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The stored role column as listed; "delivery_agent" when it holds none.
QStringList rolesForEmployee(const QString& storedRoles)
{
    // The filter and the tile both read roles through here, so an employee without a stored role
    // is found under "delivery_agent" and also shows that chip.
    const QStringList roles = rolesFromStorage(storedRoles);
    return roles.isEmpty() ? QStringList { QStringLiteral("delivery_agent") } : roles;
}

// The directory a role belongs to, none for a role without one.
std::optional<StaffDirectoryKind> directoryOfRole(const QString& role)
{
    // Compared after normalizing, so only the normalized names need a branch. A role such as
    // "chef" falls through to none, which callers take to mean that it has no form or details
    // screen of its own.
    const QString normalized = normalizeStaffRole(role);
    if (normalized == u"admin") {
        return StaffDirectoryKind::admin;
    }
    if (normalized == u"receptionist") {
        return StaffDirectoryKind::receptionist;
    }
    if (normalized == u"delivery_agent") {
        return StaffDirectoryKind::agent;
    }
    return std::nullopt;
}

// The three directories pulled at the same time; one failing stops neither
// other (the HTTP layer reports it).
// Pulls every directory, each whatever became of the others; the first
// failure reaches the caller once all have ended.
QCoro::Task<> pullEveryDirectory(std::shared_ptr<AgentsRepository> repository)
{
    // All three calls are made before the first wait; awaiting each one as it is called would run
    // them one after another. The repository is taken by value so that this coroutine shares its
    // ownership until the end.
    std::vector<QCoro::Task<>> pulls;
    pulls.push_back(repository->syncAdmins());
    pulls.push_back(repository->syncReceptionists());
    pulls.push_back(repository->syncAgents());
    std::exception_ptr failure;
    // Waits in the order of the calls, whichever ends first. If admins and agents both fail, both
    // are logged and the admins' error is the one kept.
    for (QCoro::Task<>& pull : pulls) {
        try {
            co_await std::move(pull);
        } catch (const std::exception& error) {
            qDebug().noquote() << "Pulling a staff directory failed:" << error.what();
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    // Thrown only after the loop, so a failure of the first pull does not leave the others without
    // anyone waiting for them.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The order here is the order of the chips. The first part of a pair is compared with employees'
// roles and also completes the "roles." text key; the second is the English text used with that
// key.
const QList<std::pair<QString, QString>>& roleFilters()
{
    static const QList<std::pair<QString, QString>> filters { { QStringLiteral("admin"),
                                                                  QStringLiteral("Admins") },
        { QStringLiteral("manager"), QStringLiteral("Managers") },
        { QStringLiteral("receptionist"), QStringLiteral("Receptionists") },
        { QStringLiteral("waiter"), QStringLiteral("Waiters") },
        { QStringLiteral("table_runner"), QStringLiteral("Table runners") },
        { QStringLiteral("chef"), QStringLiteral("Chefs") },
        { QStringLiteral("delivery_agent"), QStringLiteral("Delivery agents") },
        { QStringLiteral("cleaner"), QStringLiteral("Cleaners") } };
    return filters;
}

// The role is kept as a property because the chips are later found by object name, and both their
// text and their check mark are worked out from it.
QPushButton* filterChip(const QString& role)
{
    auto* chip = new QPushButton;
    chip->setObjectName(QStringLiteral("employeesFilter"));
    chip->setProperty("role", role);
    chip->setCheckable(true);
    setButtonStyle(chip, ButtonStyle::chip);
    return chip;
}

} // namespace

// The refresh action is built for the base class before this object's own members exist, so it
// captures the container and not the screen.
EmployeesScreen::EmployeesScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Employees"),
            .onRefresh = [&container = shell.container()]() -> QCoro::Task<> {
                // The container is read before the coroutine first suspends, so nothing captured
                // by the lambda is needed after the wait.
                auto pulling = pullEveryDirectory(container.read(agentsRepositoryProvider));
                co_await std::move(pulling);
            } },
        parent)
    , filters_(new QWidget)
    , filterTitle_(new QLabel)
    , filterSubtitle_(new QLabel)
    , create_(new QPushButton)
    , listTitle_(new QLabel)
    , listSubtitle_(new QLabel)
    , tiles_(new QWidget)
    , emptyFiltered_(new QLabel)
{
    setTextStyle(filterTitle_, TextStyle::titleMedium);
    setTextStyle(filterSubtitle_, TextStyle::bodySmall, TextTone::variant);
    setTextStyle(listTitle_, TextStyle::titleMedium);
    setTextStyle(listSubtitle_, TextStyle::bodySmall, TextTone::variant);
    setTextStyle(emptyFiltered_, TextStyle::bodyMedium, TextTone::variant);
    for (QLabel* label : { filterTitle_, filterSubtitle_, listTitle_, listSubtitle_, emptyFiltered_ }) {
        label->setWordWrap(true);
    }
    create_->setObjectName(QStringLiteral("employeesCreate"));
    create_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onPrimary));

    auto* filterCard = new SurfaceCard;
    filterCard->contentLayout()->addWidget(filterTitle_);
    filterCard->contentLayout()->addWidget(filterSubtitle_);
    auto* flow = new FlowLayout(filters_, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The empty role is the "All" chip and "inactive" is a state, not a role. Both share the
    // chips' handling, so every place that reads the role property has to treat these two first.
    QStringList roles { QString() };
    for (const auto& [role, label] : roleFilters()) {
        roles.append(role);
    }
    roles.append(QStringLiteral("inactive"));
    for (const QString& role : roles) {
        QPushButton* chip = filterChip(role);
        flow->addWidget(chip);
        // Role chips add up, while the inactive chip narrows whatever they let through. removeOne
        // reports false when the role was not selected, and only then is it appended, so a role is
        // never in the list twice. "All" resets both kinds of filter.
        connect(chip, &QPushButton::clicked, this, [this, role] {
            if (role.isEmpty()) {
                selected_.clear();
                inactiveOnly_ = false;
            } else if (role == u"inactive") {
                inactiveOnly_ = !inactiveOnly_;
            } else if (!selected_.removeOne(role)) {
                selected_.append(role);
            }
            redraw();
        });
    }
    filterCard->contentLayout()->addWidget(filters_);

    auto* listCard = new SurfaceCard;
    listCard->contentLayout()->addWidget(listTitle_);
    listCard->contentLayout()->addWidget(listSubtitle_);
    auto* tileColumn = new QVBoxLayout(tiles_);
    tileColumn->setContentsMargins(0, 8, 0, 0);
    tileColumn->setSpacing(8);
    listCard->contentLayout()->addWidget(tiles_);
    listCard->contentLayout()->addWidget(emptyFiltered_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(filterCard);
    column->addWidget(create_, 0, Qt::AlignRight);
    column->addWidget(listCard);
    column->addStretch(1);
    view_ = new AsyncView(texts(), content, new QWidget);
    view_->setObjectName(QStringLiteral("employeesView"));
    // Reloads the local rows and pulls again, since the failure on display may have come from
    // either of them.
    connect(view_, &AsyncView::retryRequested, this, [this] {
        container().reload(employeesProvider);
        pull();
    });
    body()->addWidget(view_, 1);

    connect(create_, &QPushButton::clicked, this, [this] {
        // Only a single selected role decides the form. With none or several selected, for example
        // "admin" and "chef", the form for a delivery agent opens.
        const QString target = selected_.size() == 1 ? selected_.front() : QStringLiteral("delivery_agent");
        if (const std::optional<StaffDirectoryKind> kind = directoryOfRole(target)) {
            router().go(staffDirectoryScreens(*kind).createRoute);
        }
    });
    bind(employeesProvider, [this](const AsyncValue<QList<LocalUser>>& employees) {
        // An error that still carries a value does not hide the list; only an error with nothing
        // to show replaces it.
        if (employees.hasError() && !employees.hasValue()) {
            view_->showFailure(t("employees.error.load", "Could not load employees"), employees.error());
            return;
        }
        if (!employees.hasValue()) {
            view_->showLoading();
            return;
        }
        employees_ = employees.value();
        redraw();
    });
    pull();
    retranslate();
}

// Both outcomes are recorded and redrawn. The rows themselves arrive through the binding, so this
// only settles whether an empty list means a failure.
void EmployeesScreen::pull()
{
    run(
        pullEveryDirectory(container().read(agentsRepositoryProvider)),
        [this] {
            pullFailure_ = nullptr;
            redraw();
        },
        [this](std::exception_ptr error) {
            pullFailure_ = error;
            redraw();
        });
}

QList<QPushButton*> EmployeesScreen::filterChips() const
{
    return filters_->findChildren<QPushButton*>(QStringLiteral("employeesFilter"));
}

void EmployeesScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    filterTitle_->setText(texts.t("employees.directory.title", "Staff directory"));
    filterSubtitle_->setText(
        texts.t("employees.directory.subtitle", "Admins, receptionists, delivery agents and hotel roles"));
    listTitle_->setText(texts.t("employees.all.title", "All employees"));
    listSubtitle_->setText(texts.t("employees.all.subtitle", "Assigned roles are shown inside each entry"));
    emptyFiltered_->setText(texts.t("employees.empty.filtered", "No employees match this filter."));
    for (QPushButton* chip : filterChips()) {
        const QString role = chip->property("role").toString();
        QString label = role.isEmpty() ? texts.t("common.all", "All")
            : role == u"inactive"      ? texts.t("status.inactive", "Inactive")
                                       : QString();
        // For "All" and "inactive" no pair matches, so the label set above stays. Any other chip
        // gets its text here, for example from the key "roles.chef".
        for (const auto& [slug, english] : roleFilters()) {
            if (slug == role) {
                label = texts.t(u"roles." + slug, english);
            }
        }
        chip->setText(label);
    }
    view_->retranslate(texts);
    redraw();
}

void EmployeesScreen::showFilters()
{
    for (QPushButton* chip : filterChips()) {
        const QString role = chip->property("role").toString();
        // A click has already toggled the button by itself, so the mark is set again from the
        // fields. Clicking "All" while it is checked would otherwise leave it unchecked with no
        // filter active.
        chip->setChecked(role.isEmpty() ? selected_.isEmpty() && !inactiveOnly_
                : role == u"inactive"   ? inactiveOnly_
                                        : selected_.contains(role));
    }
    const QString target = selected_.size() == 1 ? selected_.front() : QStringLiteral("deliveryAgent");
    const std::optional<StaffDirectoryKind> directory = directoryOfRole(target);
    // With only "chef" selected there is no directory, so the button is visible but disabled and
    // outlined. The test of hasForm must come first below, because the directory is read only when
    // there is one.
    const bool hasForm = directory.has_value();
    // A role without a form is named on a disabled button; a form the user may not open is not offered.
    create_->setVisible(!hasForm || mayOpen(staffDirectoryScreens(*directory).createRoute));
    create_->setText(t("employees.add.role", "Add {role}")
                         .replace(QStringLiteral("{role}"), staffRoleLabel(texts(), target)));
    create_->setEnabled(hasForm);
    setButtonStyle(create_, hasForm ? ButtonStyle::filled : ButtonStyle::outlined);
}

// Rebuilds shown_ and all tiles from employees_, which counts as empty until the first list
// arrives.
void EmployeesScreen::redraw()
{
    showFilters();
    shown_.clear();
    for (const LocalUser& employee : employees_.value_or(QList<LocalUser>())) {
        const QStringList roles = rolesForEmployee(employee.role);
        // One shared role is enough: an employee who is chef and delivery agent passes with
        // "admin" and "chef" selected. No selected role lets everyone through.
        const bool passes = selected_.isEmpty()
            || std::any_of(
                roles.begin(), roles.end(), [&](const QString& role) { return selected_.contains(role); });
        if (passes && (!inactiveOnly_ || !employee.isActive)) {
            shown_.append(employee);
        }
    }
    // The cast relies on the QVBoxLayout that the constructor gave to tiles_.
    auto* column = static_cast<QVBoxLayout*>(tiles_->layout());
    clearLayout(column);
    for (const LocalUser& employee : shown_) {
        column->addWidget(tile(employee));
    }
    listTitle_->setVisible(!shown_.isEmpty());
    listSubtitle_->setVisible(!shown_.isEmpty());
    emptyFiltered_->setVisible(shown_.isEmpty());
    // Nothing stored and the pull failed: the staff could not be loaded, whatever the filter.
    if (employees_ && employees_->isEmpty() && pullFailure_) {
        view_->showFailure(t("employees.error.load", "Could not load employees"), pullFailure_);
    } else if (employees_) {
        // Before a first list has arrived neither branch runs, so the loading or failure state set
        // by the binding stays in place.
        view_->showContent();
    }
}

// Makes a new tile on each redraw, and the column that it is added to takes it over. Colours and
// texts are read at that moment and are not updated afterwards.
QWidget* EmployeesScreen::tile(const LocalUser& employee)
{
    const AppTranslations texts = this->texts();
    const ThemeColors& colors = ThemeColors::of(this);
    auto* tile = new CardButton;
    tile->setObjectName(QStringLiteral("employeeTile"));
    tile->setAccessibleName(employee.name);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new CircleLabel(staffAvatarLetter(employee.name), 40, 16, QFont::Bold), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(wrappedLabel(employee.name, TextStyle::titleSmall));
    lines->addWidget(wrappedLabel(employee.mobileNumber, TextStyle::bodySmall, TextTone::variant));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& label : staffRoleLabels(texts, rolesForEmployee(employee.role))) {
        flow->addWidget(new TintedChip(label, colors.primary, {}));
    }
    lines->addWidget(chips);
    row->addLayout(lines, 1);
    auto* status = new TintedChip(
        employee.isActive ? texts.t("status.active", "Active") : texts.t("status.inactive", "Inactive"),
        employee.isActive ? colors.onSurfaceVariant : colors.error, {});
    status->setObjectName(QStringLiteral("employeeStatus"));
    row->addWidget(status, 0, Qt::AlignTop);
    tile->contentLayout()->addLayout(row);
    // The employee is captured as a copy, because the tile outlives the loop's reference into
    // shown_.
    connect(tile, &CardButton::clicked, this, [this, employee] { openEmployee(employee); });
    return tile;
}

void EmployeesScreen::openEmployee(const LocalUser& employee)
{
    // The first role that has a directory: a chef who is also an agent opens the agent's details.
    StaffDirectoryKind kind = StaffDirectoryKind::agent;
    // If no role has a directory, as for someone who is only a chef, the agent kind set above
    // remains and the agent details open.
    for (const QString& role : rolesForEmployee(employee.role)) {
        if (const std::optional<StaffDirectoryKind> found = directoryOfRole(role)) {
            kind = *found;
            break;
        }
    }
    const StaffDirectoryScreens& directory = staffDirectoryScreens(kind);
    // The parameter's name comes from the directory along with the route, so the id is passed
    // under the name that belongs to that route.
    router().go(directory.detailsRoute, { { directory.idParameter, employee.id } });
}

} // namespace dovrenta

#include "moc_employees_screen.cpp"

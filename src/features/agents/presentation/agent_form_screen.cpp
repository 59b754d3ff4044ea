#include "features/agents/presentation/agent_form_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/security/staff_roles.h"
#include "core/utils/form_validators.h"
#include "features/agents/data/agents_repository.h"
#include "features/auth/application/auth_controller.h"
#include "shared/router/app_router.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/flow_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

std::optional<QString> memberIdOf(const RouteEntry& entry)
{
    const StaffDirectoryScreens& directory = staffDirectoryScreensOf(entry);
    return entry.routeName() == directory.editRoute
        ? std::optional(entry.pathParameters.value(directory.idParameter))
        : std::nullopt;
}

QLabel* fieldLabel(QWidget* buddy)
{
    auto* label = new QLabel;
    setTextStyle(label, TextStyle::labelLarge);
    label->setBuddy(buddy);
    return label;
}

} // namespace

AgentFormScreen::AgentFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = (memberIdOf(entry) ? QStringLiteral("Edit ") : QStringLiteral("New "))
                + staffDirectoryScreensOf(entry).formTitle,
            .showBack = true,
            .backRouteName = staffDirectoryScreensOf(entry).listRoute },
        parent)
    , directory_(staffDirectoryScreensOf(entry))
    , memberId_(memberIdOf(entry))
    , selected_ { directory_.defaultRole }
    , name_(new QLineEdit)
    , mobile_(new QLineEdit)
    , active_(new QCheckBox)
    , roles_(new QGroupBox)
    , save_(new QPushButton)
{
    name_->setObjectName(QStringLiteral("staffName"));
    mobile_->setObjectName(QStringLiteral("staffMobile"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    active_->setObjectName(QStringLiteral("staffActive"));
    active_->setChecked(true);
    roles_->setObjectName(QStringLiteral("staffRoles"));
    save_->setObjectName(QStringLiteral("staffSave"));
    setButtonStyle(save_, ButtonStyle::filled);
    nameLabel_ = fieldLabel(name_);
    mobileLabel_ = fieldLabel(mobile_);

    const std::optional<AppUser> user = container().read(authControllerProvider);
    const QStringList grantable = user ? grantableStaffRoles(user->effectiveRoleSlugs()) : QStringList();
    auto* chips = new FlowLayout(roles_, 8);
    for (const QString& role : staffRoleOptions()) {
        if (!grantable.contains(role)) {
            continue;
        }
        auto* chip = new QPushButton(roles_);
        chip->setObjectName(QStringLiteral("staffRoleChip"));
        chip->setProperty("role", role);
        chip->setCheckable(true);
        setButtonStyle(chip, ButtonStyle::chip);
        chips->addWidget(chip);
        connect(chip, &QPushButton::toggled, this, [this, role](bool on) { toggle(role, on); });
    }

    QVBoxLayout* column = body();
    column->setSpacing(8);
    column->addWidget(nameLabel_);
    column->addWidget(name_);
    column->addSpacing(8);
    column->addWidget(mobileLabel_);
    column->addWidget(mobile_);
    column->addSpacing(8);
    column->addWidget(active_);
    column->addSpacing(8);
    column->addWidget(roles_);
    column->addSpacing(12);
    column->addWidget(save_, 0, Qt::AlignLeft);
    column->addStretch(1);
    setTabOrder(name_, mobile_);
    setTabOrder(mobile_, active_);
    QWidget* previous = active_;
    for (QPushButton* chip : roleChips()) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    setTabOrder(previous, save_);

    connect(name_, &QLineEdit::returnPressed, mobile_, qOverload<>(&QWidget::setFocus));
    connect(mobile_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(save_, &QPushButton::clicked, this, &AgentFormScreen::save);
    connect(this, &AppScreen::busyChanged, this, &AgentFormScreen::redraw);
    if (memberId_) {
        bind(
            staffDirectoryProvider(directory_.kind), [this](const AsyncValue<QList<DeliveryAgent>>& members) {
                for (const DeliveryAgent& member :
                    members.valueOrNull() ? *members.valueOrNull() : QList<DeliveryAgent>()) {
                    if (member.id == *memberId_) {
                        fill(member);
                    }
                }
            });
    }
    showSelection();
    retranslate();
    name_->setFocus();
}

QList<QPushButton*> AgentFormScreen::roleChips() const
{
    return roles_->findChildren<QPushButton*>(QStringLiteral("staffRoleChip"));
}

void AgentFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    nameLabel_->setText(texts.t("field.name", "Name"));
    mobileLabel_->setText(texts.t("field.mobile_number", "Mobile Number"));
    active_->setText(texts.t("status.active", "Active"));
    roles_->setTitle(texts.t("settings.roles.title", "Roles"));
    for (QPushButton* chip : roleChips()) {
        chip->setText(staffRoleLabel(texts, chip->property("role").toString()));
    }
    redraw();
}

void AgentFormScreen::fill(const DeliveryAgent& member)
{
    if (filled_) {
        return;
    }
    filled_ = true;
    name_->setText(member.name);
    mobile_->setText(member.mobileNumber);
    active_->setChecked(member.isActive);
    // Whoever signs in with the number is that member: a member who holds a
    // role the user may not grant keeps the number and the active flag.
    const std::optional<AppUser> user = container().read(authControllerProvider);
    const bool mayManage = user && mayManageStaffMember(user->effectiveRoleSlugs(), member.roles);
    for (QWidget* field : std::initializer_list<QWidget*> { mobileLabel_, mobile_, active_ }) {
        field->setVisible(mayManage);
    }
    selected_ = member.roles;
    if (!selected_.contains(directory_.defaultRole)) {
        selected_.append(directory_.defaultRole);
    }
    showSelection();
}

void AgentFormScreen::toggle(const QString& role, bool on)
{
    if (on && !selected_.contains(role)) {
        selected_.append(role);
    } else if (!on && role != directory_.defaultRole) {
        selected_.removeAll(role);
    }
    showSelection();
}

void AgentFormScreen::showSelection()
{
    for (QPushButton* chip : roleChips()) {
        const QSignalBlocker quiet(chip);
        chip->setChecked(selected_.contains(chip->property("role").toString()));
    }
}

void AgentFormScreen::redraw()
{
    const QString label = StaffDirectoryScreens::text(texts(), "role", directory_.shortLabel);
    save_->setEnabled(!isBusy());
    save_->setText(isBusy() ? t("common.saving", "Saving...")
            : memberId_     ? t("staff.form.save", "Save {label}").replace(QStringLiteral("{label}"), label)
                            : t("staff.form.add", "Add {label}").replace(QStringLiteral("{label}"), label));
}

void AgentFormScreen::save()
{
    if (isBusy()) {
        return;
    }
    std::optional<QString> problem = FormValidators::personName(name_->text(), t("field.name", "Name"));
    if (!problem) {
        problem = FormValidators::mobileNumber(mobile_->text());
    }
    if (problem) {
        AppFeedback().showSnackBar(FeedbackKind::warning, *problem);
        return;
    }
    const StaffMemberDraft draft { .id = memberId_,
        .isActive = active_->isChecked(),
        .mobileNumber = mobile_->text().trimmed(),
        .name = name_->text().trimmed(),
        .roles = selected_ };
    runBusy(
        container().read(agentsRepositoryProvider)->saveMember(directory_.kind, draft),
        [this] {
            AppFeedback().showSnackBar(FeedbackKind::info,
                t("staff.saved", "{label} saved.")
                    .replace(QStringLiteral("{label}"),
                        StaffDirectoryScreens::text(texts(), "role", directory_.shortLabel)));
            router().go(directory_.listRoute);
        },
        logFailure("Saving a member of staff"));
}

} // namespace dovrenta

#include "moc_agent_form_screen.cpp"

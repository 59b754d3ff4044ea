#include "features/agents/presentation/agent_detail_screen.h"

#include "core/utils/money_format.h"
#include "features/agents/data/agents_repository.h"
#include "features/agents/presentation/staff_widgets.h"
#include "features/auth/application/auth_controller.h"
#include "features/reports/data/reports_repository.h"
#include "features/reports/presentation/report_money_rows.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/widget_parts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

AgentDetailScreen::AgentDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = staffDirectoryScreensOf(entry).detailsTitle,
            .actions = { namedToolButton("staffEditButton") },
            .showBack = true,
            .backRouteName = staffDirectoryScreensOf(entry).listRoute },
        parent)
    , directory_(staffDirectoryScreensOf(entry))
    , memberId_(entry.pathParameters.value(directory_.idParameter))
{
    edit_ = page()->findChild<QToolButton*>(QStringLiteral("staffEditButton"));
    edit_->setIcon(AppIcons::icon(AppIcon::edit, &ThemeColors::onSurface));
    edit_->setVisible(false);
    connect(edit_, &QToolButton::clicked, this, [this] {
        router().go(directory_.editRoute, { { directory_.idParameter, memberId_ } });
    });
    body()->setSpacing(16);
    bind(staffDirectoryProvider(directory_.kind), [this](const AsyncValue<QList<DeliveryAgent>>& members) {
        member_.reset();
        for (const DeliveryAgent& member :
            members.valueOrNull() ? *members.valueOrNull() : QList<DeliveryAgent>()) {
            if (member.id == memberId_) {
                member_ = member;
                break;
            }
        }
        redraw();
    });
    if (directory_.kind == StaffDirectoryKind::agent) {
        bind(dailyReportProvider(DailyReportFilter::today()), [this](const AsyncValue<DailyReport>& report) {
            today_.reset();
            if (const DailyReport* figures = report.valueOrNull()) {
                for (const AgentPerformance& line : figures->agentPerformance) {
                    if (line.id == memberId_) {
                        today_ = line;
                        break;
                    }
                }
            }
            redraw();
        });
    }
    retranslate();
}

void AgentDetailScreen::retranslate()
{
    edit_->setToolTip(plainToolTip(t("staff.edit", "Edit agent")));
    redraw();
}

void AgentDetailScreen::redraw()
{
    const AppTranslations texts = this->texts();
    const QString label = StaffDirectoryScreens::text(texts, "role", directory_.detailsLabel);
    retireLater(shown_);
    delete_ = nullptr;
    shown_ = new QWidget;
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    edit_->setVisible(member_.has_value() && mayOpen(directory_.editRoute));
    if (!member_) {
        auto* missing = wrappedLabel(
            texts.t("staff.not_found", "{label} not found.").replace(QStringLiteral("{label}"), label),
            TextStyle::bodyLarge, TextTone::variant);
        missing->setObjectName(QStringLiteral("staffNotFound"));
        column->addWidget(missing);
    } else {
        column->addWidget(memberCard(*member_));
        const std::optional<AppUser> user = container().read(authControllerProvider);
        if (user && user->hasPermission(QStringLiteral("employees.delete"))) {
            delete_ = styledButton(
                texts.t("staff.delete.button", "Delete {label}").replace(QStringLiteral("{label}"), label),
                AppIcon::trash, ButtonStyle::outlined, "staffDeleteButton",
                [this, member = *member_] { confirmDelete(member); });
            column->addWidget(delete_, 0, Qt::AlignLeft);
        }
    }
    column->addStretch(1);
    body()->addWidget(shown_, 1);
}

QWidget* AgentDetailScreen::memberCard(const DeliveryAgent& member)
{
    const AppTranslations texts = this->texts();
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("staffDetailsCard"));
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new CircleLabel(staffAvatarLetter(member.name), 56, 22, QFont::ExtraBold));
    auto* names = new QVBoxLayout;
    names->addWidget(wrappedLabel(member.name, TextStyle::headlineSmall));
    names->addWidget(wrappedLabel(member.mobileNumber, TextStyle::bodyMedium, TextTone::variant));
    header->addLayout(names, 1);
    card->contentLayout()->addLayout(header);
    card->contentLayout()->addWidget(horizontalDivider());

    auto* facts = new QFormLayout;
    facts->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const auto fact = [&](const QString& name, const QString& value) {
        auto* valueLabel = wrappedLabel(value, TextStyle::bodyMedium);
        valueLabel->setObjectName(QStringLiteral("staffFact"));
        facts->addRow(wrappedLabel(name, TextStyle::labelLarge), valueLabel);
    };
    fact(texts.t("field.status", "Status"),
        member.isActive ? texts.t("status.active", "Active") : texts.t("status.inactive", "Inactive"));
    fact(texts.t("settings.roles.title", "Roles"),
        staffRoleLabels(texts, member.roles).join(QStringLiteral(", ")));
    if (directory_.kind == StaffDirectoryKind::agent) {
        // Each period's figures stand under a section title, set apart from the facts above it.
        const auto period = [&](const QString& title, const char* objectName) {
            auto* heading = wrappedLabel(title, TextStyle::titleMedium);
            heading->setObjectName(QString::fromLatin1(objectName));
            heading->setContentsMargins(0, 12, 0, 0);
            facts->addRow(heading);
        };
        fact(texts.t("staff.assigned_orders", "Assigned orders"), QString::number(member.assignedOrders));
        const AgentPerformance today
            = today_.value_or(AgentPerformance { .id = member.id, .name = member.name });
        period(texts.t("staff.period.today", "Today"), "staffToday");
        fact(texts.t("staff.delivered_orders", "Delivered orders"), QString::number(today.deliveredOrders));
        for (const auto& [name, value] : agentMoneyRows(texts, today)) {
            fact(name, value);
        }
        period(texts.t("staff.period.all_time", "All time"), "staffAllTime");
        fact(texts.t("staff.delivered_orders", "Delivered orders"), QString::number(member.deliveredOrders));
        fact(texts.t("reports.metric.cash_collected", "Cash collected"), formatMoney(member.cashCollected));
        fact(texts.t("nav.expenses", "Expenses"), formatMoney(member.expenses));
    }
    card->contentLayout()->addLayout(facts);
    return card;
}

void AgentDetailScreen::confirmDelete(const DeliveryAgent& member)
{
    const AppTranslations texts = this->texts();
    const QString singular = StaffDirectoryScreens::text(texts, "role", directory_.detailsLabel).toLower();
    run(
        confirmAndDeleteStaff(
            container(), scope().read(dialogsProvider), this, texts, directory_.kind, singular, member),
        [this](bool deleted) {
            if (deleted) {
                router().go(directory_.listRoute);
            }
        },
        logFailure("Deleting a member of staff"));
}

} // namespace dovrenta

#include "moc_agent_detail_screen.cpp"

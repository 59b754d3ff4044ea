#include "features/tables/presentation/tables_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/failure_text.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/data/store_config.h"
#include "features/tables/presentation/table_status_card.h"
#include "features/tables/presentation/table_status_sheet.h"
#include "features/tables/presentation/table_status_texts.h"
#include "shared/router/route_names.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/widget_parts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int tileMaxWidth = 360;
constexpr int tileHeight = 210;
constexpr int gridGap = 12;
constexpr int listGap = 10;

QWidget* heading(const QString& title, const QString& subtitle)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(wrappedLabel(title, TextStyle::titleMedium));
    column->addWidget(wrappedLabel(subtitle, TextStyle::bodySmall, TextTone::variant));
    return box;
}

QWidget* messageCard(const QString& text, const char* objectName)
{
    auto* card = new SurfaceCard(wrappedLabel(text, TextStyle::bodyMedium, TextTone::variant));
    card->setObjectName(QString::fromLatin1(objectName));
    return card;
}

QString signedInUserId(ProviderContainer& container)
{
    const std::optional<AppUser> user = container.read(authControllerProvider);
    return user ? user->id : QString();
}

// Asks for a move in the status sheet and sends it; the move made, none when
// the sheet was closed without one or someone else has signed in meanwhile.
QCoro::Task<std::optional<TableStatusAction>> askAndChangeStatus(ProviderContainer& container,
    std::shared_ptr<Dialogs> dialogs, AppTranslations texts, QPointer<QWidget> context, DiningTable table,
    QList<TableStatusAction> actions, bool requireCleaning)
{
    const QString asker = signedInUserId(container);
    auto choosing = TableStatusSheet::choose(*dialogs, texts, context, table, actions, requireCleaning);
    const std::optional<TableStatusAction> action = co_await std::move(choosing);
    if (!action || asker.isEmpty() || signedInUserId(container) != asker) {
        co_return std::nullopt;
    }
    if (action->targetStatus == u"free" && hasBillDue(table)) {
        AppFeedback().showWarning(texts
                                      .t("tables.free.bill_due",
                                          "{table} has a bill due: a table is freed once its bills are paid.")
                                      .replace(QStringLiteral("{table}"), table.name));
        co_return std::nullopt;
    }
    // The repository stays alive for the request, also if its provider is rebuilt meanwhile.
    const std::shared_ptr<PosRepository> repository = container.read(posRepositoryProvider);
    auto sending = repository->updateTableStatus(table.id, action->targetStatus);
    co_await std::move(sending);
    container.invalidate(posBootstrapProvider);
    co_return action;
}

} // namespace

TablesScreen::TablesScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Tables"),
            .onRefresh = [&container = shell.container()]() -> QCoro::Task<> {
                container.reload(posBootstrapProvider);
                container.reload(storeConfigProvider);
                auto loading = container.future(posBootstrapProvider);
                co_await std::move(loading);
            } },
        parent)
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_))
{
    column_->setContentsMargins(0, 0, 0, 0);
    view_ = new AsyncView(texts(), content_, new QWidget);
    view_->setObjectName(QStringLiteral("tablesView"));
    content_->installEventFilter(this);
    body()->addWidget(view_);
    connect(view_, &AsyncView::retryRequested, this, [this] { container().reload(posBootstrapProvider); });
    bind(posTableLockControllerProvider, [this](const PosTableLockState& locks) {
        locks_ = locks;
        rebuild();
    });
    // While the configuration loads or cannot be had, cleaning is not required.
    bind(storeConfigProvider, [this](const AsyncValue<StoreConfig>& config) {
        const StoreConfig* loaded = config.valueOrNull();
        requireCleaning_ = loaded && !config.hasError() && loaded->requireTableCleaning;
        rebuild();
    });
    scope().listen(authControllerProvider, [this](const auto&, const auto&) { rebuild(); });
    bind(posBootstrapProvider,
        [this](const AsyncValue<PosBootstrap>& bootstrap) { showBootstrap(bootstrap); });
    retranslate();
}

QList<TableStatusCard*> TablesScreen::cards() const
{
    return shown_ ? shown_->findChildren<TableStatusCard*>() : QList<TableStatusCard*> {};
}

void TablesScreen::retranslate()
{
    view_->retranslate(texts());
    showBootstrap(container().read(posBootstrapProvider));
}

bool TablesScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize && columnsForWidth() != columns_) {
        rebuild();
    }
    return AppScreen::eventFilter(watched, event);
}

int TablesScreen::columnsForWidth() const
{
    const int width = content_->width();
    if (width < gridMinWidth) {
        return 0;
    }
    return (width + tileMaxWidth + gridGap - 1) / (tileMaxWidth + gridGap);
}

void TablesScreen::showBootstrap(const AsyncValue<PosBootstrap>& bootstrap)
{
    if (bootstrap.isLoading() && bootstrap.hasValue()) {
        return; // the cards on screen stay until the new answer
    }
    if (bootstrap.isLoading()) {
        view_->showLoading();
    } else if (bootstrap.hasError()) {
        view_->showFailure(t("tables.error.load", "Could not load tables"), bootstrap.error());
    } else {
        const bool fresh = !bootstrap_ || !(*bootstrap_ == bootstrap.value());
        bootstrap_ = bootstrap.value();
        if (fresh) {
            // Handed over behind the drawing, once per answer: later lock
            // changes are the controller's and must not be overwritten.
            QTimer::singleShot(0, this, [this, locks = bootstrap_->tableLocks] {
                container().read(posTableLockControllerProvider.notifier()).hydrate(locks);
            });
        }
        rebuild();
        view_->showContent();
    }
}

TablesScreen::KeptFocus TablesScreen::keptFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!shown_ || !focus || !shown_->isAncestorOf(focus)) {
        return {};
    }
    for (QWidget* widget = focus; widget && widget != shown_; widget = widget->parentWidget()) {
        if (auto* card = qobject_cast<TableStatusCard*>(widget)) {
            return { .tableId = card->table().id, .onEditButton = focus == card->editButton() };
        }
    }
    return { .onAreaChip = focus->objectName() == u"areaChip" };
}

void TablesScreen::restoreFocus(const KeptFocus& kept)
{
    QWidget* target = nullptr;
    if (kept.tableId) {
        for (TableStatusCard* card : cards()) {
            if (card->table().id == *kept.tableId) {
                target = kept.onEditButton && card->editButton() ? static_cast<QWidget*>(card->editButton())
                                                                 : card;
            }
        }
    } else if (kept.onAreaChip && shown_) {
        for (auto* chip : shown_->findChildren<QPushButton*>(QStringLiteral("areaChip"))) {
            if (chip->isChecked()) {
                target = chip;
            }
        }
    }
    if (target) {
        // Taken as soon as the new cards are shown.
        target->setFocus(Qt::OtherFocusReason);
    }
}

void TablesScreen::rebuild()
{
    columns_ = columnsForWidth();
    const KeptFocus kept = keptFocus();
    // A card may be running the click that led here.
    retireLater(shown_);
    if (!bootstrap_) {
        return;
    }
    shown_ = new QWidget;
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const DiningArea* area = selectedArea(bootstrap_->areas, selectedAreaId_);
    if (area == nullptr) {
        column->addWidget(
            messageCard(t("tables.empty.no_areas",
                            "No dining areas configured. Add areas and tables from Settings > Layouts."),
                "noAreasCard"));
    } else {
        column->addWidget(areaSelector(*area));
        column->addWidget(areaTables(*area));
    }
    column->addStretch(1);
    column_->addWidget(shown_);
    restoreFocus(kept);
}

QWidget* TablesScreen::areaSelector(const DiningArea& selected)
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("areaSelector"));
    card->contentLayout()->addWidget(
        heading(t("pos.area", "Area"), t("tables.area_selector.subtitle", "Switch between dining sections")));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(chips);
    for (const DiningArea& area : bootstrap_->areas) {
        auto* chip = new QPushButton(area.name);
        chip->setObjectName(QStringLiteral("areaChip"));
        setButtonStyle(chip, ButtonStyle::chip);
        chip->setCheckable(true);
        chip->setChecked(area.id == selected.id);
        group->addButton(chip);
        flow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, id = area.id] {
            selectedAreaId_ = id;
            QTimer::singleShot(0, this, &TablesScreen::rebuild);
        });
    }
    card->contentLayout()->addWidget(chips);
    return card;
}

QWidget* TablesScreen::areaTables(const DiningArea& area)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("areaTables"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QStringList parts;
    if (area.floor && !area.floor->trimmed().isEmpty()) {
        parts.append(t("tables.floor", "Floor {floor}").replace(QStringLiteral("{floor}"), *area.floor));
    }
    parts.append(texts().plural("tables.count", area.tables.size(), "{count} table", "{count} tables"));
    parts.append(area.isActive ? t("status.active", "Active") : t("status.inactive", "Inactive"));
    column->addWidget(heading(area.name, parts.join(u" - ")));
    if (area.tables.isEmpty()) {
        column->addWidget(
            messageCard(t("tables.empty.area", "No tables added in this area yet."), "noTablesCard"));
        return box;
    }

    const AppTranslations texts = this->texts();
    const TablePermissions permissions = TablePermissions::of(container().read(authControllerProvider));
    auto* grid = new QGridLayout;
    grid->setSpacing(columns_ > 0 ? gridGap : listGap);
    for (qsizetype i = 0; i < area.tables.size(); ++i) {
        const DiningTable& table = area.tables[i];
        auto* card = new TableStatusCard(texts,
            { .table = table,
                .lock = table.id.isEmpty() ? std::nullopt : locks_.lockFor(table.id),
                .ownSessionId = locks_.sessionId,
                .requireCleaning = requireCleaning_,
                .permissions = permissions });
        if (columns_ > 0) {
            card->setFixedHeight(tileHeight);
            grid->addWidget(card, int(i) / columns_, int(i) % columns_);
        } else {
            grid->addWidget(card, int(i), 0);
        }
        connect(card, &TableStatusCard::clicked, this, [this, id = table.id] {
            router().go(RouteNames::tableDetails, { { QStringLiteral("tableId"), id } });
        });
        connect(card, &TableStatusCard::editStatusRequested, this,
            [this, table, actions = card->actions()] { editStatus(table, actions); });
    }
    for (int c = 0; c < std::max(columns_, 1); ++c) {
        grid->setColumnStretch(c, 1);
    }
    column->addLayout(grid);
    return box;
}

void TablesScreen::editStatus(const DiningTable& table, const QList<TableStatusAction>& actions)
{
    run(
        askAndChangeStatus(
            container(), container().read(dialogsProvider), texts(), this, table, actions, requireCleaning_),
        [this, name = table.name](const std::optional<TableStatusAction>& action) {
            if (action) {
                AppFeedback().showSnackBar(FeedbackKind::info,
                    t("tables.status.updated", "{table} marked {status}.")
                        .replace(QStringLiteral("{table}"), name)
                        .replace(QStringLiteral("{status}"),
                            statusValueLabel(texts(), QStringLiteral("table.status"), action->targetStatus)));
            }
        },
        [this](std::exception_ptr error) {
            // The service client has reported a refusal itself; this adds what failed.
            AppFeedback().showSnackBar(FeedbackKind::error, failureText(texts(), error));
        });
}

} // namespace dovrenta

#include "moc_tables_screen.cpp"

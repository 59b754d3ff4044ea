/*
 * Shows one table's details as a stack of cards that follows the table's provider. Answers arrive
 * through showDetails, which picks the loading, failure or content state and stores a value in
 * details_; rebuild then makes the cards anew from that stored value. Resizing across the width
 * limit calls rebuild too, and a language change comes in through showDetails, so the card layout
 * is written in one place. The handlers given to the cards do the navigation, the QR sheet and the
 * copying.
 */
#include "features/tables/presentation/table_detail_screen.h"

#include "core/feedback/app_feedback.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/presentation/table_qr_sheet.h"
#include "features/tables/presentation/table_detail_cards.h"
#include "shared/router/route_names.h"
#include "shared/theme/record_text.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/widget_parts.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

QString tableIdOf(const RouteEntry& entry)
{
    return entry.pathParameters.value(QStringLiteral("tableId"));
}

} // namespace

// Delegates so that the history button exists before the base class is built: the same pointer has
// to go into the page's actions and into historyAction_.
TableDetailScreen::TableDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : TableDetailScreen(
        shell, entry, AppPage::iconAction(AppIcon::history, QStringLiteral("Table history")), parent)
{ }

TableDetailScreen::TableDetailScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* historyAction, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Table Details"),
            .actions = { historyAction },
            .showBack = true,
            .routeName = RouteNames::tables,
            .backRouteName = RouteNames::tables,
            .onRefresh = [&container = shell.container(), id = tableIdOf(entry)]() -> QCoro::Task<> {
                // Works on the captured container and id because this lambda is made while the
                // base is still being built, before tableId_ is set. Both are used before the
                // wait, none after it.
                container.reload(posTableDetailsProvider(id));
                auto loading = container.future(posTableDetailsProvider(id));
                co_await std::move(loading);
            } },
        parent)
    , tableId_(tableIdOf(entry))
    , historyAction_(historyAction)
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_))
{
    column_->setContentsMargins(0, 0, 0, 0);
    view_ = new AsyncView(texts(), content_, new QWidget);
    view_->setObjectName(QStringLiteral("tableDetailView"));
    content_->installEventFilter(this);
    body()->addWidget(view_);
    historyAction_->setObjectName(QStringLiteral("tableHistoryAction"));
    connect(historyAction_, &QToolButton::clicked, this, [this] {
        router().push(RouteNames::tableHistory, { { QStringLiteral("tableId"), tableId_ } });
    });
    connect(view_, &AsyncView::retryRequested, this,
        [this] { container().reload(posTableDetailsProvider(tableId_)); });
    // Bound only after view_ and column_ exist, since showDetails uses both. The retranslate below
    // reads the provider's current state itself, so the first display does not hang on a later
    // change.
    bind(posTableDetailsProvider(tableId_),
        [this](const AsyncValue<PosTableDetails>& details) { showDetails(details); });
    retranslate();
}

QString TableDetailScreen::tableLink() const
{
    return links_.tableLauncherUrl(tableId_);
}

void TableDetailScreen::retranslate()
{
    view_->retranslate(texts());
    view_->retryButton()->setText(t("common.try_again", "Try again"));
    historyAction_->setToolTip(plainToolTip(t("table.history.title", "Table history")));
    historyAction_->setAccessibleName(historyAction_->toolTip());
    showDetails(container().read(posTableDetailsProvider(tableId_)));
}

bool TableDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Rebuilds only when the width crosses the limit: 979 to 980 does, 1000 to 1200 does not. The
    // event is not consumed here; the base class decides the result.
    if (watched == content_ && event->type() == QEvent::Resize && (content_->width() >= wideWidth) != wide_) {
        rebuild();
    }
    return AppScreen::eventFilter(watched, event);
}

void TableDetailScreen::showDetails(const AsyncValue<PosTableDetails>& details)
{
    if (details.isLoading() && details.hasValue()) {
        return; // the cards on screen stay until the new answer
    }
    if (details.isLoading()) {
        view_->showLoading();
    } else if (details.hasError()) {
        // details_ keeps the last good value here, so a resize during a failure can still rebuild
        // the cards behind the message.
        view_->showFailure(
            t("table.details.load_error", "Table details could not be loaded."), details.error());
    } else {
        details_ = details.value();
        rebuild();
        view_->showContent();
    }
}

void TableDetailScreen::rebuild()
{
    // Recorded before the early return, so that eventFilter compares the next resize with the
    // current width even while there are no details yet.
    wide_ = content_->width() >= wideWidth;
    // A card may be running the click that led here.
    retireLater(cards_);
    if (!details_) {
        return;
    }
    const AppTranslations texts = this->texts();
    TableDetailHandlers handlers;
    // Area and table are copied into the handler, since details_ may be replaced while a card that
    // holds it is still alive.
    handlers.showQr = [this, area = details_->area, table = details_->table] {
        run(
            showTableQrSheet(container(), area, this, table), [] {}, logFailure("Showing the table QR"));
    };
    handlers.copyLink = [this] { copyLink(); };
    if (mayOpen(RouteNames::pos)) {
        handlers.editOrder = [this](const PosOrder& order) {
            router().go(RouteNames::pos, {}, { { QStringLiteral("editOrderId"), order.id } });
        };
    }
    handlers.openBill = [this](const PosBill& bill) {
        router().go(RouteNames::posBillDetails, { { QStringLiteral("billId"), bill.id } },
            { { QStringLiteral("from"), RouteNames::tables } });
    };

    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("tableDetailCards"));
    auto* column = new QVBoxLayout(cards_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QWidget* summary = table_cards::summary(texts, *details_);
    QWidget* orders = table_cards::orders(texts, *details_, handlers);
    QWidget* qr = table_cards::qr(texts, tableLink(), handlers);
    QWidget* bills = table_cards::bills(texts, details_->bills, handlers);
    if (wide_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(summary);
        left->addWidget(orders);
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(16);
        right->addWidget(qr);
        right->addWidget(bills);
        right->addStretch(1);
        // The columns share the width 7 to 4: at 980 with the 16 gap, 964 is left, about 613 for
        // the left and 351 for the right, if the cards' own size limits allow it.
        row->addLayout(left, 7);
        row->addLayout(right, 4);
        column->addLayout(row);
    } else {
        for (QWidget* card : { summary, orders, qr, bills }) {
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    column_->addWidget(cards_);
}

void TableDetailScreen::copyLink()
{
    QGuiApplication::clipboard()->setText(tableLink());
    AppFeedback().showSnackBar(FeedbackKind::info, t("common.link_copied", "Link copied."));
}

} // namespace dovrenta

#include "moc_table_detail_screen.cpp"

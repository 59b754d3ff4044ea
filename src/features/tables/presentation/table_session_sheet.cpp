/*
 * Shows the orders of one past session in a sheet, with the bill count and total at the end. The
 * static open asks the dialogs for a sheet and builds the widget inside it; the constructor lays
 * out three stacked pages and then binds the session's provider. From there showDetails alone
 * chooses the page and refills the order list.
 */
#include "features/tables/presentation/table_session_sheet.h"

#include "core/localization/app_translations.h"
#include "core/localization/failure_text.h"
#include "core/localization/money_text.h"
#include "core/state/consumer_scope.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/sheet_parts.h"
#include "shared/widgets/widget_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// Loading and failure pages share this height, so the spinner and the message are centred in boxes
// of equal size.
constexpr int stateBoxHeight = 220;
constexpr double sheetHeight = 0.82;

QWidget* lineRow(const AppTranslations& texts, const PosCartItem& line)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sessionLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(new CircleLabel(QString::number(line.quantity), 28, 12, QFont::Bold), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(wrappedLabel(line.displayName(), TextStyle::bodyMedium));
    if (line.notes && !line.notes->trimmed().isEmpty()) {
        words->addWidget(wrappedLabel(*line.notes, TextStyle::bodySmall, TextTone::variant));
    }
    layout->addLayout(words, 1);
    auto* amount = wrappedLabel(paiseText(texts, cartLineTotalPaise(line)), TextStyle::bodyMedium);
    amount->setObjectName(QStringLiteral("sessionLineAmount"));
    // wrappedLabel wraps by default; an amount has to stay on one line, and the name beside it
    // takes the remaining width and wraps instead.
    amount->setWordWrap(false);
    layout->addWidget(amount, 0, Qt::AlignTop);
    return row;
}

} // namespace

TableSessionSheet::TableSessionSheet(ProviderContainer& container, const AppTranslations& texts,
    TableSessionKey key, const QString& customerTitle, QWidget* parent)
    : QWidget(parent)
    , scope_(new ConsumerScope(container, this))
    , texts_(texts)
    , states_(new QStackedWidget)
    , error_(wrappedLabel(QString(), TextStyle::bodyMedium, TextTone::error))
{
    setObjectName(QStringLiteral("tableSessionSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetHeader(texts, customerTitle));

    auto* loading = new QWidget;
    loading->setFixedHeight(stateBoxHeight);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    error_->setObjectName(QStringLiteral("sessionError"));
    error_->setAlignment(Qt::AlignCenter);
    auto* failed = new QWidget;
    failed->setFixedHeight(stateBoxHeight);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->addWidget(error_, 0, Qt::AlignCenter);
    auto* list = new QWidget;
    orders_ = new QVBoxLayout(list);
    orders_->setContentsMargins(0, 0, 0, 0);
    orders_->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sessionOrders"));
    // Lets the list follow the width of the scroll area, so that the wrapping labels break at the
    // sheet's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // The order fixes the page numbers used in showDetails: 0 loading, 1 failed, 2 orders. A page
    // added in between shifts them.
    states_->addWidget(loading);
    states_->addWidget(failed);
    states_->addWidget(scroll);
    column->addWidget(states_, 1);
    // Bound last because showDetails touches error_, orders_ and states_, which must all be in
    // place by the first answer.
    scope_->bind(tableSessionDetailsProvider(key),
        [this](const AsyncValue<TableSessionDetails>& details) { showDetails(details); });
}

void TableSessionSheet::showDetails(const AsyncValue<TableSessionDetails>& details)
{
    // Loading is tested first and without regard to an older value, so a reload brings back the
    // spinner; value() is reached only once loading and failure are ruled out.
    if (details.isLoading()) {
        states_->setCurrentIndex(0);
        return;
    }
    if (details.hasError()) {
        error_->setText(failureText(texts_, details.error()));
        states_->setCurrentIndex(1);
        return;
    }
    const TableSessionDetails& session = details.value();
    // takeAt only takes the item out of the layout, so widget and item are deleted separately. The
    // stretch at the end has no widget, and deleting its null pointer does nothing.
    while (QLayoutItem* item = orders_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PosOrder& order : session.orders) {
        auto* number = wrappedLabel(order.orderNumber, TextStyle::titleSmall);
        number->setObjectName(QStringLiteral("sessionOrderNumber"));
        orders_->addWidget(number);
        for (const PosCartItem& line : order.items) {
            orders_->addWidget(lineRow(texts_, line));
        }
        orders_->addWidget(horizontalDivider());
    }
    // Added outside the loop, so a session without orders still shows its bill count and total.
    // Two bills read "2 bills - " followed by the amount.
    auto* total = wrappedLabel(
        QString::number(session.bills.size()) + u" bills - " + moneyText(texts_, session.session.grandTotal),
        TextStyle::titleSmall);
    total->setObjectName(QStringLiteral("sessionBillsTotal"));
    orders_->addWidget(total);
    // Takes up the spare height, so that a short session stays at the top and its rows are not
    // spread over the page.
    orders_->addStretch(1);
    states_->setCurrentIndex(2);
}

// Everything but the container is taken by value, because the coroutine lives until the sheet
// closes: the shared pointer keeps the dialogs alive and the QPointer turns null if the context
// widget is destroyed. The container is a reference and must outlive the sheet.
QCoro::Task<> TableSessionSheet::open(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
    AppTranslations texts, QPointer<QWidget> context, TableSessionKey key, QString customerTitle)
{
    auto showing = dialogs->sheet<bool>(
        std::move(context),
        [&container, texts, key, customerTitle](
            SheetAnswer<bool>) { return new TableSessionSheet(container, texts, key, customerTitle); },
        SheetOptions { .heightFraction = sheetHeight, .fixedHeight = true });
    co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_table_session_sheet.cpp"

#include "features/payments/presentation/bill_detail_screen.h"

#include "core/feedback/app_feedback.h"
#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/application/bill_detail_rules.h"
#include "features/payments/application/invoice_links.h"
#include "features/payments/presentation/bill_detail_cards.h"
#include "features/payments/presentation/widget_payment_sheets.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/presentation/waiting_payment_notice.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/widget_parts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace dovrenta {

namespace {

std::optional<QString> fromOf(const RouteEntry& entry)
{
    const RouteParameters& query = entry.location.query;
    const auto found = query.find(QStringLiteral("from"));
    return found == query.end() ? std::nullopt : std::optional<QString>(*found);
}

AppPageOptions frameOf(const RouteEntry& entry)
{
    const QString source = billSourceRoute(fromOf(entry));
    return { .title = QStringLiteral("Bill Details"),
        .showBack = true,
        .routeName = source,
        .backRouteName = billBackRoute(source) };
}

BillDetailPrompts promptsOf(ProviderContainer& container, QWidget* screen)
{
    const QPointer<QWidget> context(screen);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    return { std::make_shared<WidgetPaymentSheets>(container, context),
        [dialogs, context](ConfirmationTexts texts) { return dialogs->confirm(context, std::move(texts)); },
        [&container, context](
            PrintArea area) { return showPrintPreferenceSheet(container, area, context, false); } };
}

QString customerPhoneOf(const PosBill& bill)
{
    return bill.order ? bill.order->customerPhone.value_or(QString()) : QString();
}

} // namespace

BillDetailScreen::BillDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, frameOf(entry), parent)
    , controller_(
          container(), entry.pathParameters.value(QStringLiteral("billId")), promptsOf(container(), this))
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_))
{
    column_->setContentsMargins(0, 0, 0, 0);
    view_ = new AsyncView(texts(), content_, new QWidget);
    view_->setObjectName(QStringLiteral("billDetailView"));
    content_->installEventFilter(this);
    body()->addWidget(view_);
    connect(view_, &AsyncView::retryRequested, this, [this] { controller_.reload(); });
    // The bill, and what waits on it, are read again each time the screen opens: another till may
    // have taken a payment on it meanwhile.
    container().invalidate(posBillProvider(controller_.billId()));
    bind(posBillProvider(controller_.billId()), [this](const AsyncValue<PosBill>& bill) { showBill(bill); });
    container().invalidate(unansweredPaymentsProvider(controller_.billId()));
    bind(unansweredPaymentsProvider(controller_.billId()),
        [this](const AsyncValue<QList<UnansweredPayment>>& waiting) {
            const QList<UnansweredPayment>* read = waiting.valueOrNull();
            const std::optional<UnansweredPayment> first
                = read && !read->isEmpty() ? std::optional(read->first()) : std::nullopt;
            if (first != waiting_) {
                waiting_ = first;
                rebuild();
            }
        });
    // An action on the bill is one operation: no control answers from its
    // first press until the bill it changed is on screen again.
    connect(this, &AppScreen::busyChanged, this, [this](bool busy) {
        if (cards_) {
            noteKeyboard();
            cards_->setEnabled(!busy);
        }
        if (!busy) {
            QTimer::singleShot(0, this, &BillDetailScreen::returnKeyboard);
        }
    });
    // Who may do what follows the signed-in user.
    scope().listen(authControllerProvider, [this](const auto&, const auto&) { rebuild(); });
    retranslate();
}

void BillDetailScreen::retranslate()
{
    view_->retranslate(texts());
    rebuild();
}

bool BillDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize && (content_->width() >= wideWidth) != wide_) {
        rebuild();
    }
    return AppScreen::eventFilter(watched, event);
}

void BillDetailScreen::showBill(const AsyncValue<PosBill>& bill)
{
    if (const PosBill* loaded = bill.valueOrNull()) {
        bill_ = *loaded;
        rebuild();
        view_->showContent();
    } else if (bill.hasError()) {
        view_->showError(t("bill.error.load_details", "Bill details could not be loaded."));
    } else {
        view_->showLoading();
    }
}

void BillDetailScreen::rebuild()
{
    wide_ = content_->width() >= wideWidth;
    noteKeyboard();
    // The cards may be running the click that changed the bill.
    retireLater(cards_);
    if (!bill_) {
        return;
    }
    const PosBill& bill = *bill_;
    const AppTranslations texts = this->texts();
    const BillActions actions = controller_.actionsFor(bill);
    const std::optional<QUrl> share = bill.publicUrl
        ? invoiceWhatsAppLink(customerPhoneOf(bill), bill.billNumber, *bill.publicUrl)
        : std::nullopt;

    BillCardHandlers handlers;
    handlers.viewInvoice = [address = bill.publicUrl.value_or(QString())] {
        if (const std::optional<QUrl> url = viewableInvoiceUrl(address)) {
            QDesktopServices::openUrl(*url);
        }
    };
    handlers.shareInvoice = [share] {
        if (share) {
            QDesktopServices::openUrl(*share);
        }
    };
    handlers.printInvoice = [this, bill] {
        run(
            controller_.print(bill, PrintArea::invoice), [] {}, logFailure("Printing the invoice"));
    };
    handlers.printReceipt = [this, bill] {
        run(
            controller_.print(bill, PrintArea::bill), [] {}, logFailure("Printing the receipt"));
    };
    handlers.addPayment = [this, bill] {
        act([this, bill] { return controller_.collectPayment(bill); }, "Recording a payment");
    };
    handlers.editPayment = [this, bill](const PosBillPayment& payment) {
        act([this, bill, payment] { return controller_.editPayment(bill, payment); }, "Updating a payment");
    };
    handlers.deletePayment = [this, bill](const PosBillPayment& payment) {
        act([this, bill, payment] { return controller_.deletePayment(bill, payment); }, "Deleting a payment");
    };
    handlers.discard
        = [this, bill] { act([this, bill] { return controller_.discard(bill); }, "Discarding the bill"); };
    handlers.markTableFree = [this, bill] {
        act([this, bill] { return controller_.markTableFree(bill); }, "Marking the table free");
    };
    handlers.editInPos = [this, bill] {
        router().go(RouteNames::pos, {},
            { { QStringLiteral("editOrderId"), bill.order ? bill.order->id : QString() },
                { QStringLiteral("editBillId"), bill.id } });
    };
    handlers.newOrder = [this] { router().go(RouteNames::pos); };

    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("billCards"));
    cards_->setEnabled(!isBusy());
    auto* column = new QVBoxLayout(cards_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (waiting_) {
        auto* notice = new WaitingPaymentNotice;
        notice->showPayment(texts, *waiting_, bill.billNumber, waiting_->isListedOn(bill));
        notice->checkButton()->setEnabled(actions.checkWaitingPayment);
        connect(notice, &WaitingPaymentNotice::checkRequested, this, [this, bill] {
            act([this, bill] { return controller_.checkWaitingPayment(bill); },
                "Checking the waiting payment");
        });
        column->addWidget(notice);
    }
    column->addWidget(bill_cards::summary(texts, bill));
    QWidget* invoice
        = bill.publicUrl ? bill_cards::invoice(texts, bill, share.has_value(), handlers) : nullptr;
    QWidget* history = bill_cards::paymentHistory(texts, bill, actions.changePayments, handlers);
    QWidget* actionsCard = bill_cards::actions(texts, actions, wide_, handlers);
    if (wide_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        auto* side = new QVBoxLayout;
        side->setSpacing(16);
        if (invoice) {
            side->addWidget(invoice);
        }
        side->addWidget(actionsCard);
        side->addStretch(1);
        row->addWidget(history, 7, Qt::AlignTop);
        row->addLayout(side, 4);
        column->addLayout(row);
    } else {
        if (invoice) {
            column->addWidget(invoice);
        }
        column->addWidget(history);
        column->addWidget(actionsCard);
    }
    column->addStretch(1);
    column_->addWidget(cards_);
    // A widget added to a shown layout shows from a queued call; the keyboard goes back after it.
    QTimer::singleShot(0, this, &BillDetailScreen::returnKeyboard);
}

void BillDetailScreen::noteKeyboard()
{
    QWidget* focused = QApplication::focusWidget();
    if (cards_ && focused && cards_->isAncestorOf(focused) && !focused->objectName().isEmpty()) {
        keyboardOn_ = focused->objectName();
    }
}

void BillDetailScreen::returnKeyboard()
{
    if (keyboardOn_.isEmpty() || isBusy() || !cards_ || !cards_->isVisible()) {
        return;
    }
    const auto takesKeyboard = [](const QWidget* control) {
        return control && control->isVisible() && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus);
    };
    QWidget* next = cards_->findChild<QWidget*>(keyboardOn_);
    if (!takesKeyboard(next)) {
        const QList<QPushButton*> actions
            = cards_->findChild<QWidget*>(QStringLiteral("billActionsCard"))->findChildren<QPushButton*>();
        const auto first = std::find_if(actions.cbegin(), actions.cend(), takesKeyboard);
        next = first == actions.cend() ? nullptr : *first;
    }
    keyboardOn_.clear();
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
    }
}

void BillDetailScreen::act(std::function<QCoro::Task<BillChange>()> action, const char* what)
{
    // A press that reached the screen while an action runs starts nothing.
    if (isBusy()) {
        return;
    }
    // The action may open a sheet that takes the keyboard before the screen turns busy.
    noteKeyboard();
    runBusy(
        action(),
        [this](BillChange change) {
            const bool warns = change == BillChange::paymentUnanswered || change == BillChange::paymentNotSent
                || change == BillChange::waitingPaymentUnknown || change == BillChange::changeUnanswered
                || change == BillChange::changeUntold || change == BillChange::changeNotSent
                || change == BillChange::paymentsHeld;
            if (change != BillChange::none) {
                AppFeedback().showSnackBar(
                    warns ? FeedbackKind::warning : FeedbackKind::info, billChangeText(texts(), change));
            }
        },
        // The service's refusal has reached the user through the client's own message.
        logFailure(what));
}

} // namespace dovrenta

#include "moc_bill_detail_screen.cpp"

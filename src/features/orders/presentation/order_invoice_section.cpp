#include "features/orders/presentation/order_invoice_section.h"

#include "core/localization/wire_value_text.h"
#include "core/utils/money_format.h"
#include "features/orders/application/order_links.h"
#include "features/payments/presentation/bill_detail_cards.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/widget_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// A public address with View and WhatsApp; WhatsApp is off when the
// customer's phone is no number that can be sent to.
QWidget* publicAddressRow(const AppTranslations& texts, const QString& label, const QString& address,
    const QString& message, const QString& phone, const OrderInvoiceHandlers& handlers,
    const char* objectName)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(wrappedLabel(label, TextStyle::titleSmall));
    auto* shown = new ElidedLabel(address);
    shown->setObjectName(QStringLiteral("publicAddress"));
    setTextStyle(shown, TextStyle::bodySmall, TextTone::variant);
    words->addWidget(shown);
    layout->addLayout(words, 1);
    auto* view = styledButton(texts.t("common.view", "View"), AppIcon::openInNew, ButtonStyle::text,
        "viewAddress", [handlers, address] { handlers.view(address); });
    const std::optional<QUrl> link = whatsAppShareLink(phone, message);
    auto* share = styledButton(texts.t("common.whatsapp", "WhatsApp"), AppIcon::send, ButtonStyle::text,
        "shareAddress", [handlers, link] {
            if (link) {
                handlers.share(*link);
            }
        });
    share->setEnabled(link.has_value());
    layout->addWidget(view, 0, Qt::AlignVCenter);
    layout->addWidget(share, 0, Qt::AlignVCenter);
    return row;
}

// `button` at the start of a row of its own, as wide as its label.
QWidget* startAligned(QWidget* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

QWidget* billCard(const AppTranslations& texts, const DeliveryOrder& order, const PosBill& bill,
    OrderBillRights rights, const OrderInvoiceHandlers& handlers)
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("orderBillCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    QLabel* number = wrappedLabel(bill.billNumber, TextStyle::titleMedium);
    number->setObjectName(QStringLiteral("billNumber"));
    heading->addWidget(number, 1);
    heading->addWidget(
        bill_cards::statusChip(wireValueText(texts, QStringLiteral("bill.status"), bill.status), bill.status),
        0, Qt::AlignVCenter);
    column->addLayout(heading);

    auto* figures = new QWidget;
    auto* flow = new FlowLayout(figures, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(
        bill_cards::figure(texts, texts.t("payment.total", "Total"), bill.grandTotal, "totalFigure"));
    flow->addWidget(bill_cards::figure(texts, texts.t("payment.paid", "Paid"), bill.paidTotal, "paidFigure"));
    flow->addWidget(
        bill_cards::figure(texts, texts.t("payment.balance", "Balance"), bill.amountDue(), "balanceFigure"));
    column->addWidget(figures);

    if (bill.publicUrl) {
        QString message = texts.t("invoice.whatsapp_bill_message", "Invoice {bill}: {url}");
        message.replace(QStringLiteral("{bill}"), bill.billNumber)
            .replace(QStringLiteral("{url}"), *bill.publicUrl);
        column->addWidget(publicAddressRow(texts, texts.t("invoice.public_invoice", "Public invoice"),
            *bill.publicUrl, message, order.customerPhone, handlers, "billPublicInvoice"));
    }

    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 10);
    row->setContentsMargins(0, 0, 0, 0);
    // Only a bill that still takes money is offered for payment.
    const bool takesPayment = !bill.isSettled() && !bill.isDiscarded();
    row->addWidget(styledButton(
        takesPayment ? texts.t("bill.open_and_pay", "Open and pay") : texts.t("bill.open", "Open bill"),
        AppIcon::receiptLong, ButtonStyle::tonal, "openBill", [handlers, bill] { handlers.open(bill); }));
    if (bill.canDiscard()) {
        QPushButton* discard = styledButton(texts.t("common.discard", "Discard"), AppIcon::trash,
            ButtonStyle::outlined, "discardBill", [handlers, bill] { handlers.discard(bill); });
        discard->setIcon(AppIcons::icon(AppIcon::trash, &ThemeColors::error));
        discard->setEnabled(rights.discard);
        row->addWidget(discard);
    }
    column->addWidget(buttons);
    return card;
}

} // namespace

QWidget* orderInvoiceSection(const AppTranslations& texts, const DeliveryOrder& order,
    const AsyncValue<QList<PosBill>>& bills, OrderBillRights rights, const OrderInvoiceHandlers& handlers)
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("orderInvoiceSection"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(12);
    column->addWidget(
        wrappedLabel(texts.t("invoice.payments_title", "Invoice & Payments"), TextStyle::titleMedium));
    if (order.publicUrl) {
        QString message = texts.t("invoice.whatsapp_order_message", "Invoice for {order}: {url}");
        message.replace(QStringLiteral("{order}"), order.orderNumber)
            .replace(QStringLiteral("{url}"), *order.publicUrl);
        column->addWidget(publicAddressRow(texts, texts.t("orders.public_page", "Order public page"),
            *order.publicUrl, message, order.customerPhone, handlers, "orderPublicPage"));
    }

    if (bills.isLoading()) {
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("billsLoading"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(4);
        column->addWidget(progress);
    } else if (bills.hasError()) {
        QLabel* failed = wrappedLabel(texts.t("invoice.load_error", "Invoice details could not be loaded."),
            TextStyle::bodyMedium, TextTone::error);
        failed->setObjectName(QStringLiteral("billsLoadError"));
        column->addWidget(failed);
        column->addWidget(startAligned(styledButton(texts.t("common.try_again", "Try again"),
            AppIcon::refresh, ButtonStyle::outlined, "retryBills", handlers.retry)));
    } else if (bills.value().isEmpty()) {
        QLabel* none
            = wrappedLabel(texts.t("invoice.empty_for_order", "No POS invoice generated for this order yet."),
                TextStyle::bodyMedium, TextTone::variant);
        none->setObjectName(QStringLiteral("billsEmpty"));
        column->addWidget(none);
        if (rights.create) {
            column->addWidget(startAligned(styledButton(texts.t("invoice.create", "Create invoice"),
                AppIcon::add, ButtonStyle::filled, "createInvoice", handlers.create)));
        }
    } else {
        for (const PosBill& bill : bills.value()) {
            column->addWidget(billCard(texts, order, bill, rights, handlers));
        }
    }
    return card;
}

} // namespace dovrenta

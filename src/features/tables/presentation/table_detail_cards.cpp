/*
 * Builds the cards of a table's details: the summary, the link with its QR code, the orders and
 * the bills. Each function puts together a new widget without a parent, which the caller must
 * place in a layout or delete. The cards are filled once from the records passed in, so changed
 * data needs newly built cards. Clicks leave through TableDetailHandlers, while the amounts that
 * depend on several records come from TableDetailsMetrics and shownOrderTotal.
 */
#include "features/tables/presentation/table_detail_cards.h"

#include "core/localization/money_text.h"
#include "core/localization/wire_value_text.h"
#include "features/pos/presentation/pos_picker_texts.h"
#include "features/pos/presentation/table_qr_sheet.h"
#include "features/tables/application/table_details_metrics.h"
#include "features/tables/presentation/table_status_texts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/card_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/tinted_chip.h"
#include "shared/widgets/widget_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta::table_cards {

namespace {

constexpr int qrSide = 160;
constexpr int metricWidth = 150;

QWidget* metric(const QString& label, const QString& value, const char* objectName)
{
    auto* box = new QWidget;
    box->setObjectName(QString::fromLatin1(objectName));
    // One width for all the metrics keeps them aligned in the flow, however long a label or an
    // amount is; longer texts wrap inside the box.
    box->setFixedWidth(metricWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(wrappedLabel(label, TextStyle::bodySmall, TextTone::variant));
    auto* shown = wrappedLabel(value, TextStyle::headlineSmall);
    // The metrics share this name for their value; the box's own object name tells them apart.
    shown->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(shown);
    return box;
}

SurfaceCard* titledCard(const QString& title, const char* objectName)
{
    auto* card = new SurfaceCard;
    card->setObjectName(QString::fromLatin1(objectName));
    card->contentLayout()->setSpacing(10);
    // The title goes in first, so whatever the caller adds to contentLayout() follows below it.
    card->contentLayout()->addWidget(wrappedLabel(title, TextStyle::titleMedium));
    return card;
}

QWidget* lockBanner(const AppTranslations& texts, const PosTableLock& lock)
{
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("tableLockBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    const ThemeColors& colors = ThemeColors::of(banner);
    // The selector by object name limits the fill to the banner; a bare declaration would pass on
    // to the icon and the text inside it. HexArgb keeps the colour's alpha, which the plain name()
    // drops.
    banner->setStyleSheet(QStringLiteral("#tableLockBanner { background: %1; border-radius: 12px; }")
                              .arg(colors.errorContainer.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel;
    // The pixmap is drawn for the screen's pixel ratio, so that the icon stays sharp on a
    // high-density display.
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::lock, colors.onErrorContainer, 20, banner->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* words = wrappedLabel(
        tableLockText(texts, lock.displayOwner(), "tables.locked_by", "Order is being taken by {name}."),
        TextStyle::bodyMedium);
    words->setObjectName(QStringLiteral("tableLockText"));
    words->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onErrorContainer.name()));
    row->addWidget(words, 1);
    return banner;
}

// `total` is passed in because the amount to show may be that of the order's bill, which cannot be
// told from `order` alone.
QWidget* orderBlock(
    const AppTranslations& texts, const PosOrder& order, double total, const TableDetailHandlers& handlers)
{
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("tableOrderBlock"));
    const ThemeColors& colors = ThemeColors::of(block);
    block->setStyleSheet(QStringLiteral("#tableOrderBlock { border: 1px solid %1; border-radius: 14px; }")
                             .arg(colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* number = wrappedLabel(order.orderNumber, TextStyle::titleSmall);
    top->addWidget(number, 1);
    auto* shownTotal = wrappedLabel(moneyText(texts, total), TextStyle::titleSmall);
    shownTotal->setObjectName(QStringLiteral("orderTotal"));
    // The amount stays on one line; the order number, which has the stretch, takes the remaining
    // width and wraps instead.
    shownTotal->setWordWrap(false);
    top->addWidget(shownTotal, 0, Qt::AlignTop);
    column->addLayout(top);
    // Notes made up only of spaces are left out, so they add no empty line; other notes are shown
    // untrimmed.
    if (order.notes && !order.notes->trimmed().isEmpty()) {
        column->addWidget(wrappedLabel(*order.notes, TextStyle::bodySmall, TextTone::variant));
    }
    for (const PosCartItem& line : order.items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* name = wrappedLabel(
            QString::number(line.quantity) + u" x " + line.displayName(), TextStyle::bodyMedium);
        name->setObjectName(QStringLiteral("orderLine"));
        row->addWidget(name, 1);
        // A missing status and an empty one both count as "new", so each line has a chip with a
        // label.
        const QString status = line.status && !line.status->isEmpty() ? *line.status : QStringLiteral("new");
        auto* chip = new TintedChip(statusValueLabel(texts, QStringLiteral("item.status"), status),
            colors.onSurfaceVariant, { .pixelSize = 11, .height = 22 });
        chip->setObjectName(QStringLiteral("itemStatusChip"));
        row->addWidget(chip, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    if (handlers.editOrder) {
        // The lambda holds its own copies of the handlers and the order, because the click comes
        // long after the references passed to this function may have ended.
        auto* edit = styledButton(texts.t("pos.edit_order", "Edit order"), AppIcon::edit, ButtonStyle::text,
            "editOrder", [handlers, order] { handlers.editOrder(order); });
        edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        column->addWidget(edit, 0, Qt::AlignRight);
    }
    return block;
}

// Makes the whole row one button: number, status and grand total on the left, the amount still due
// on the right. A bill of 50.00 with 20.00 paid can thus show both 50.00 and what is left.
QWidget* billRow(const AppTranslations& texts, const PosBill& bill, const TableDetailHandlers& handlers)
{
    auto* row = new CardButton;
    row->setObjectName(QStringLiteral("tableBillRow"));
    row->contentLayout()->setContentsMargins(12, 8, 12, 8);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(wrappedLabel(bill.billNumber, TextStyle::titleSmall));
    words->addWidget(wrappedLabel(wireValueText(texts, QStringLiteral("bill.status"), bill.status) + u" - "
            + moneyText(texts, bill.grandTotal),
        TextStyle::bodySmall, TextTone::variant));
    line->addLayout(words, 1);
    auto* due = wrappedLabel(moneyText(texts, bill.amountDue()), TextStyle::titleMedium);
    due->setWordWrap(false);
    line->addWidget(due, 0, Qt::AlignVCenter);
    row->contentLayout()->addLayout(line);
    // Mouse events pass through the labels to the row, so that the area under the text acts as
    // part of the button. This has to come after addLayout, which makes the labels children of the
    // row; before that findChildren would not find them.
    for (QLabel* label : row->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The visible words belong to child labels, so the row gets a name of its own for screen
    // readers.
    row->setAccessibleName(bill.billNumber);
    // openBill is called without the test that editOrder gets, so it must be set whenever there
    // are bills to list. The bill is copied for the same reason as the order above.
    QObject::connect(row, &CardButton::clicked, row, [handlers, bill] { handlers.openBill(bill); });
    return row;
}

} // namespace

QWidget* summary(const AppTranslations& texts, const PosTableDetails& details)
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("tableSummaryCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = wrappedLabel(details.table.name, TextStyle::headlineSmall);
    name->setObjectName(QStringLiteral("tableName"));
    names->addWidget(name);
    QStringList parts;
    if (details.area) {
        parts.append(details.area->name);
    }
    // The seats are always given, the area only when known: "Terrace - 4 seats", or just "4
    // seats".
    parts.append(
        texts.plural("tables.seats_count", details.table.seatCount, "{count} seat", "{count} seats"));
    auto* where = wrappedLabel(parts.join(u" - "), TextStyle::bodyMedium, TextTone::variant);
    where->setObjectName(QStringLiteral("tablePlace"));
    names->addWidget(where);
    top->addLayout(names, 1);
    // The label and the colour are both taken from the same status value, so they change together.
    auto* chip = new TintedChip(statusValueLabel(texts, QStringLiteral("table.status"), details.table.status),
        tableStatusColor(details.table.status, ThemeColors::of(card)), { .borderAlpha = 0.46 });
    chip->setObjectName(QStringLiteral("tableStatusChip"));
    top->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(top);

    // The figures are computed from the same details as the other cards, so discarded bills do not
    // add to the open bills or the balance.
    const TableDetailsMetrics metrics = TableDetailsMetrics::of(details);
    auto* figures = new QWidget;
    auto* flow = new FlowLayout(figures, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(metric(texts.t("table.details.active_orders", "Active orders"),
        QString::number(metrics.activeOrders), "activeOrdersMetric"));
    flow->addWidget(metric(texts.t("table.details.open_bills", "Open bills"),
        QString::number(metrics.openBills), "openBillsMetric"));
    flow->addWidget(metric(texts.t("table.details.balance_due", "Balance due"),
        moneyText(texts, metrics.balanceDue), "balanceDueMetric"));
    column->addWidget(figures);
    // No session is compared here, unlike in isLockedByOther: the banner appears for any lock that
    // the details carry.
    if (details.lock) {
        column->addWidget(lockBanner(texts, *details.lock));
    }
    return card;
}

QWidget* qr(const AppTranslations& texts, const QString& link, const TableDetailHandlers& handlers)
{
    SurfaceCard* card = titledCard(texts.t("table.details.open_link", "Open link"), "tableQrCard");
    auto* code = new QrCodeView(link, qrSide);
    code->setObjectName(QStringLiteral("tableQrCode"));
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("tableQrFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The frame is white in every theme, as scanners rely on a light margin around the dark
    // modules; the layout's 12 pixels add to that margin.
    frame->setStyleSheet(QStringLiteral("#tableQrFrame { background: white; border-radius: 16px; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(12, 12, 12, 12);
    frameLayout->addWidget(code);
    card->contentLayout()->addWidget(frame, 0, Qt::AlignHCenter);
    auto* address = wrappedLabel(link, TextStyle::bodySmall, TextTone::variant);
    address->setObjectName(QStringLiteral("tableLink"));
    address->setAlignment(Qt::AlignHCenter);
    // The link can also be selected and copied by hand, without the button.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setWordWrap(true);
    // A link has no spaces to wrap at.
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->contentLayout()->addWidget(address);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Both handlers are passed on directly, since they need no record, unlike those for orders and
    // bills.
    row->addWidget(styledButton(texts.t("table.qr.show", "Show QR"), AppIcon::qrCode, ButtonStyle::filled,
        "showTableQr", handlers.showQr));
    row->addWidget(styledButton(texts.t("common.copy", "Copy"), AppIcon::copy, ButtonStyle::outlined,
        "copyTableLink", handlers.copyLink));
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* orders(
    const AppTranslations& texts, const PosTableDetails& details, const TableDetailHandlers& handlers)
{
    SurfaceCard* card = titledCard(texts.t("table.details.orders", "Orders and items"), "tableOrdersCard");
    // An empty list leaves the title with this sentence, and the loop below adds nothing.
    if (details.orders.isEmpty()) {
        card->contentLayout()->addWidget(
            wrappedLabel(texts.t("table.details.no_orders", "No active orders for this table."),
                TextStyle::bodyMedium, TextTone::variant));
    }
    for (const PosOrder& order : details.orders) {
        // An order of 40.00 whose bill comes to 44.00 is shown as 44.00. The bills are searched
        // anew for each order, which is fine for the few that one table has.
        card->contentLayout()->addWidget(orderBlock(texts, order, shownOrderTotal(details, order), handlers));
    }
    return card;
}

QWidget* bills(const AppTranslations& texts, const QList<PosBill>& bills, const TableDetailHandlers& handlers)
{
    SurfaceCard* card = titledCard(texts.t("table.details.bills", "Bills"), "tableBillsCard");
    if (bills.isEmpty()) {
        card->contentLayout()->addWidget(wrappedLabel(
            texts.t("table.details.no_bills", "No bills found."), TextStyle::bodyMedium, TextTone::variant));
    }
    // Each bill passed in gets a row, discarded ones too, so there can be more rows than the
    // summary counts as open: of three bills with one settled and one discarded, it counts one.
    for (const PosBill& bill : bills) {
        card->contentLayout()->addWidget(billRow(texts, bill, handlers));
    }
    return card;
}

} // namespace dovrenta::table_cards

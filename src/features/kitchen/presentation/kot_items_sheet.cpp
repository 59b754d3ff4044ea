#include "features/kitchen/presentation/kot_items_sheet.h"

#include "core/state/run_action.h"
#include "core/utils/operational_reference.h"
#include "features/kitchen/presentation/kitchen_labels.h"
#include "features/kitchen/presentation/kot_ticket_card.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/sheet_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

QString itemSubtitle(const AppTranslations& texts, const KotItem& item)
{
    QStringList lines { texts.t("kitchen.item.quantity", "{count} item(s)")
                            .replace(QStringLiteral("{count}"), QString::number(item.quantity)) };
    lines.append(kotItemDetailLines(texts, item));
    if (item.preparedByName) {
        lines.append(texts.t("kitchen.item.prepared_by", "Prepared by {name}")
                         .replace(QStringLiteral("{name}"), *item.preparedByName));
    }
    return lines.join(u'\n');
}

} // namespace

KotItemsSheet::KotItemsSheet(
    ProviderContainer& container, const AppTranslations& texts, KotTicket ticket, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , texts_(texts)
    , ticket_(std::move(ticket))
{
    setObjectName(QStringLiteral("kotItemsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new SheetHeader(texts, formatOperationalReference(ticket_.kotNumber));
    if (ticket_.order && !ticket_.order->orderNumber.isEmpty()) {
        header->setSubtitle(formatOperationalReference(ticket_.order->orderNumber));
    }
    column->addWidget(header);
    column->addWidget(kitchenMetadataPills(texts, ticket_));
    column->addWidget(wrappedLabel(texts.t("kitchen.item_checks_note",
                                       "Item checks are saved for this KOT and do not change the "
                                       "KOT status."),
        TextStyle::bodyMedium, TextTone::variant));
    auto* rows = new QWidget;
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    column->addWidget(rows);
    column->addStretch(1);
    showItems();
}

void KotItemsSheet::showItems()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater(); // a check box may be running the click that led here
        }
        delete item;
    }
    checks_.clear();
    if (ticket_.items.isEmpty()) {
        rows_->addWidget(wrappedLabel(texts_.t("kitchen.items.empty", "No items found for this KOT."),
            TextStyle::bodyLarge, TextTone::variant));
        return;
    }
    for (qsizetype i = 0; i < ticket_.items.size(); ++i) {
        const KotItem& item = ticket_.items[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("kotItemCheckRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* check = new QCheckBox;
        check->setObjectName(QStringLiteral("kotItemCheck"));
        check->setChecked(item.isPrepared());
        check->setEnabled(!saving_);
        check->setAccessibleName(item.displayName());
        connect(check, &QCheckBox::toggled, this, [this, i](bool checked) { setPrepared(i, checked); });
        layout->addWidget(check, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(wrappedLabel(item.displayName(), TextStyle::titleMedium));
        words->addWidget(wrappedLabel(itemSubtitle(texts_, item), TextStyle::bodyMedium, TextTone::variant));
        layout->addLayout(words, 1);
        if (saving_ == i) {
            layout->addWidget(new ProgressSpinner(20), 0, Qt::AlignTop);
        }
        rows_->addWidget(row);
        checks_.append(check);
    }
    // The keyboard goes back to the item that was saved once the boxes work again.
    if (!saving_ && focusIndex_ && *focusIndex_ < checks_.size()) {
        checks_[*focusIndex_]->setFocus(Qt::OtherFocusReason);
        focusIndex_.reset();
    }
}

void KotItemsSheet::setPrepared(qsizetype index, bool prepared)
{
    if (saving_) {
        return;
    }
    saving_ = index;
    if (index < checks_.size() && checks_[index]->hasFocus()) {
        focusIndex_ = index;
    }
    const std::shared_ptr<KitchenRepository> repository = container_.read(kitchenRepositoryProvider);
    runAction(
        this, repository->setItemPrepared(index, prepared, ticket_),
        [this](const KotTicket& saved) {
            ticket_ = saved;
            container_.invalidate(kotTicketsProvider);
            saving_.reset();
            showItems();
        },
        [this](std::exception_ptr) {
            // The API client has shown why; the item keeps its earlier state.
            saving_.reset();
            showItems();
        });
    showItems();
}

QCoro::Task<> KotItemsSheet::open(ProviderContainer& container, std::shared_ptr<Dialogs> dialogs,
    AppTranslations texts, QPointer<QWidget> context, KotTicket ticket)
{
    auto showing = dialogs->sheet<bool>(std::move(context), [&container, texts, ticket](SheetAnswer<bool>) {
        return new KotItemsSheet(container, texts, ticket);
    });
    co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_kot_items_sheet.cpp"

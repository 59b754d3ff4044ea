#include "features/pos/application/pos_interactions.h"

namespace dovrenta {

QString PosText::fill(const QString& pattern) const
{
    QString filled = pattern;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        filled.replace(u'{' + it.key() + u'}', it.value());
    }
    return filled;
}

PosText posText(const char* key, const char* english, QHash<QString, QString> arguments)
{
    return PosText { QString::fromLatin1(key), QString::fromUtf8(english), std::move(arguments) };
}

PosText tableTakenText(const std::optional<PosTableLock>& lock, PosText whenUnknown)
{
    return lock && !lock->displayOwner().trimmed().isEmpty() ? posText("pos.table.taken_by",
               "This table is being taken by {name}.", { { QStringLiteral("name"), lock->displayOwner() } })
                                                             : std::move(whenUnknown);
}

PosNoticeKind posNoticeKind(const PosText& text)
{
    static const QHash<QString, PosNoticeKind> kinds {
        { QStringLiteral("pos.bill.created"), PosNoticeKind::done },
        { QStringLiteral("pos.drafts.saved"), PosNoticeKind::done },
        { QStringLiteral("pos.drafts.restored"), PosNoticeKind::done },
        { QStringLiteral("pos.print.default_saved"), PosNoticeKind::done },
        { QStringLiteral("pos.print.store_missing"), PosNoticeKind::information },
        { QStringLiteral("pos.error.order_mode_required"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.table_required"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.customer_required"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.delivery_location_required"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.invalid_item"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.quantity_limit"), PosNoticeKind::refused },
        { QStringLiteral("catalogue.price.unusable"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.no_bill_permission"), PosNoticeKind::refused },
        { QStringLiteral("pos.pay.send_cart_first"), PosNoticeKind::refused },
        { QStringLiteral("pos.payment.unanswered_hold"), PosNoticeKind::refused },
        { QStringLiteral("pos.prepared_item.blocked"), PosNoticeKind::refused },
        { QStringLiteral("pos.invoice.share_unavailable"), PosNoticeKind::refused },
        { QStringLiteral("pos.table.locked"), PosNoticeKind::refused },
        { QStringLiteral("pos.table.taken_by"), PosNoticeKind::refused },
        { QStringLiteral("pos.error.kot_not_sent_unreachable"), PosNoticeKind::failed },
        { QStringLiteral("payment.not_sent"), PosNoticeKind::failed },
        { QStringLiteral("pos.table.lock_failed"), PosNoticeKind::failed },
    };
    return kinds.value(text.key, PosNoticeKind::information);
}

} // namespace dovrenta

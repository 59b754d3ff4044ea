/*
 * Holds the editable portions of an item and turns them into the list to save. Prices stay text
 * while they are edited and pass through positivePaise() wherever an amount is needed, so whole
 * paise decide what is valid. Edits may leave a default inactive or without a price for a while.
 * ensureActiveDefault() and catalogPortions() settle the default again, the first in the drafts
 * themselves, the second only in the list it returns.
 */
#include "features/catalogue/presentation/portion_drafts.h"

#include "core/utils/bill_pricing.h"
#include "core/utils/form_validators.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace dovrenta {

// The scan stops at the first character that does not fit, so "12." and ".5" are kept whole and
// typing can go on from there. The check against 128 is needed because isDigit() also accepts the
// digits of other scripts.
QString cutPriceText(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) {
        ++end;
    }
    if (end < text.size() && text.at(end) == u'.') {
        ++end;
        // Capped by the text's length, so "7.5" stops after one decimal instead of reading past
        // the end.
        const qsizetype decimalsEnd = std::min(text.size(), end + 2);
        while (end < decimalsEnd && text.at(end).isDigit() && text.at(end).unicode() < 128) {
            ++end;
        }
    }
    return text.left(end);
}

std::optional<qint64> positivePaise(const QString& text)
{
    const auto amount = FormValidators::positiveAmount(text);
    // The limit is tested before the multiplication, so llround() gets a bounded value. Rounding,
    // rather than truncating, keeps an amount such as 19.99 from losing a paisa to its binary
    // form.
    if (!amount || *amount > maxPosAmount) {
        return std::nullopt;
    }
    // An amount below half a paisa ("0.001") is no price either.
    const qint64 paise = std::llround(*amount * 100);
    return paise > 0 ? std::optional(paise) : std::nullopt;
}

std::optional<QString> amountText(const QString& text)
{
    const auto paise = positivePaise(text);
    if (!paise) {
        return std::nullopt;
    }
    // The paise are padded to two digits: 12005 gives "120.05", where a plain number would give
    // "120.5".
    return QStringLiteral("%1.%2").arg(*paise / 100).arg(*paise % 100, 2, 10, QChar(u'0'));
}

QString storedPriceText(const std::optional<double>& price)
{
    return price ? QString::number(*price, 'f', 2) : QString();
}

QString PortionDrafts::suggestedName() const
{
    QSet<QString> used;
    for (const PortionDraft& draft : drafts_) {
        used.insert(draft.name.trimmed().toLower());
    }
    static const std::array<QString, 3> names
        = { QStringLiteral("Full"), QStringLiteral("Half"), QStringLiteral("Quarter") };
    for (const QString& name : names) {
        if (!used.contains(name.toLower())) {
            return name;
        }
    }
    // With Full, Half and Quarter all taken by three drafts, this gives "Portion 4".
    return QStringLiteral("Portion %1").arg(drafts_.size() + 1);
}

// The stamp is the clock in milliseconds times 1000, or the last stamp plus one if that is
// greater. Two drafts made in the same millisecond get, say, 5000 and 5001, and a clock set back
// cannot repeat an id within this list.
QString PortionDrafts::nextLocalId()
{
    // Drafts made within one microsecond still get distinct ids.
    lastStamp_ = std::max(lastStamp_ + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    return QStringLiteral("portion_") + QString::number(lastStamp_);
}

void PortionDrafts::append(const QString& name, const QString& price)
{
    // Read before the append, after which the list is no longer empty.
    const bool first = drafts_.isEmpty();
    drafts_.append(PortionDraft { nextLocalId(), std::nullopt, name, price, first, true });
}

// Each stored portion gets a new local id, even when it was in the list before, so tiles keyed by
// the old ids no longer match. The flags are copied as stored, without settling the default.
void PortionDrafts::replace(const QList<CatalogItemPortion>& portions)
{
    drafts_.clear();
    for (const CatalogItemPortion& portion : portions) {
        drafts_.append(PortionDraft { nextLocalId(), portion.id, portion.name, storedPriceText(portion.price),
            portion.isDefault, portion.isActive });
    }
}

void PortionDrafts::remove(qsizetype position)
{
    if (position < 0 || position >= drafts_.size()) {
        return;
    }
    // Read before removeAt(), which moves the next draft into this position.
    const bool wasDefault = drafts_.at(position).isDefault;
    drafts_.removeAt(position);
    if (wasDefault && !drafts_.isEmpty()) {
        setDefault(0);
    }
}

void PortionDrafts::setDefault(qsizetype position)
{
    if (position < 0 || position >= drafts_.size()) {
        return;
    }
    for (qsizetype index = 0; index < drafts_.size(); ++index) {
        drafts_[index].isDefault = index == position;
    }
}

void PortionDrafts::setName(qsizetype position, const QString& name)
{
    if (position >= 0 && position < drafts_.size()) {
        drafts_[position].name = name;
    }
}

void PortionDrafts::setPrice(qsizetype position, const QString& price)
{
    if (position >= 0 && position < drafts_.size()) {
        drafts_[position].price = cutPriceText(price);
    }
}

// Leaves isDefault alone, so switching off the default draft keeps its flag until
// ensureActiveDefault() moves it.
void PortionDrafts::setActive(qsizetype position, bool active)
{
    if (position >= 0 && position < drafts_.size()) {
        drafts_[position].isActive = active;
    }
}

void PortionDrafts::ensureActiveDefault()
{
    auto chosen = std::find_if(drafts_.cbegin(), drafts_.cend(),
        [](const PortionDraft& draft) { return draft.isActive && draft.isDefault; });
    if (chosen == drafts_.cend()) {
        chosen = std::find_if(
            drafts_.cbegin(), drafts_.cend(), [](const PortionDraft& draft) { return draft.isActive; });
    }
    // Turned into an index before the loop, since writing through drafts_[index] may detach the
    // list and invalidate the iterator. With no active draft the index equals the size, matches
    // nothing, and so every flag is cleared.
    const qsizetype position = chosen - drafts_.cbegin();
    for (qsizetype index = 0; index < drafts_.size(); ++index) {
        drafts_[index].isDefault = index == position;
    }
}

std::optional<QString> PortionDrafts::defaultPriceText() const
{
    const auto found = std::find_if(
        drafts_.cbegin(), drafts_.cend(), [](const PortionDraft& draft) { return draft.isDefault; });
    if (found == drafts_.cend()) {
        return std::nullopt;
    }
    return amountText(found->price);
}

void PortionDrafts::followBasePrice(const QString& basePrice)
{
    const auto amount = amountText(basePrice);
    // Tested before ensureActiveDefault(), so a half-typed or invalid base price does not move the
    // default.
    if (!amount || drafts_.isEmpty()) {
        return;
    }
    // The default may move first: with Full inactive but flagged and Half active, a base price of
    // "150" makes Half the default and sets its price to "150.00". With no active draft the loop
    // below finds nothing to change.
    ensureActiveDefault();
    for (PortionDraft& draft : drafts_) {
        if (draft.isDefault) {
            draft.price = *amount;
            return;
        }
    }
}

QList<CatalogItemPortion> PortionDrafts::catalogPortions() const
{
    QList<CatalogItemPortion> portions;
    for (qsizetype position = 0; position < drafts_.size(); ++position) {
        const PortionDraft& draft = drafts_.at(position);
        const QString name = draft.name.trimmed();
        const auto price = positivePaise(draft.price.trimmed());
        if (name.isEmpty() || !price) {
            continue;
        }
        // The sort order is the position among all drafts, so leaving out the second of three
        // gives 0 and 2. A stored portion keeps its remote id; a new one is sent under its local
        // id.
        portions.append(CatalogItemPortion { draft.remoteId.value_or(draft.localId), name,
            double(*price) / 100, draft.isDefault, draft.isActive, position });
    }
    // Chosen again among the portions that are left, because the default draft may have been
    // skipped: if Full was the default but has no price, the first active portion takes over.
    auto chosen = std::find_if(portions.cbegin(), portions.cend(),
        [](const CatalogItemPortion& portion) { return portion.isActive && portion.isDefault; });
    if (chosen == portions.cend()) {
        chosen = std::find_if(portions.cbegin(), portions.cend(),
            [](const CatalogItemPortion& portion) { return portion.isActive; });
    }
    const qsizetype defaultPosition = chosen - portions.cbegin();
    for (qsizetype index = 0; index < portions.size(); ++index) {
        portions[index].isDefault = index == defaultPosition;
    }
    return portions;
}

} // namespace dovrenta

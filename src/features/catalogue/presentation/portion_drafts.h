#pragma once

#include "features/catalogue/data/catalog_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// One editable portion of the item form.
struct PortionDraft {
    QString localId; // keys the draft's tile; sent as the id of a portion the service does not know
    std::optional<QString> remoteId; // the stored portion it was made from
    QString name;
    QString price; // as typed
    bool isDefault = false;
    bool isActive = true;
};

// A price text cut to its longest leading part of digits, at most one decimal
// point and at most two decimals ("12.345" gives "12.34", "a1" gives "").
QString cutPriceText(const QString& text);
// A valid positive amount (FormValidators::positiveAmount) up to
// maxPosAmount in paise, rounded to the nearest paisa; none for any other
// text and for an amount that rounds to no paisa at all.
std::optional<qint64> positivePaise(const QString& text);
// The same amount written in rupees with two decimals ("120.00").
std::optional<QString> amountText(const QString& text);
// A stored price as the form shows it, with two decimals; blank when unknown,
// to be entered.
QString storedPriceText(const std::optional<double>& price);

// The portion drafts of the item form with the rules that keep one active
// default among them. Operations on a position outside the list do nothing.
class PortionDrafts {
public:
    const QList<PortionDraft>& drafts() const { return drafts_; }
    bool isEmpty() const { return drafts_.isEmpty(); }

    // "Full", "Half" or "Quarter", the first not used yet (letter case and
    // blanks aside), else "Portion <count + 1>".
    QString suggestedName() const;
    // Appends an active draft without remote id; the default only when the
    // list was empty.
    void append(const QString& name, const QString& price);
    // Replaces every draft with one per stored portion, in the order given.
    void replace(const QList<CatalogItemPortion>& portions);
    // Removes the draft; a removed default passes to the first remaining
    // draft, active or not.
    void remove(qsizetype position);
    void setDefault(qsizetype position);
    void setName(qsizetype position, const QString& name);
    // Stores the price text cut by cutPriceText().
    void setPrice(qsizetype position, const QString& price);
    void setActive(qsizetype position, bool active);

    // The first active default, else the first active draft, becomes the
    // only default; without an active draft there is none.
    void ensureActiveDefault();
    // The price of the first default draft, active or not, with two decimals
    // when it is a valid amount.
    std::optional<QString> defaultPriceText() const;
    // Ensures an active default and gives it `basePrice` with two decimals;
    // nothing for an invalid amount or an empty list.
    void followBasePrice(const QString& basePrice);

    // The portions to save: drafts with a name and a positive price, each
    // with its sort order from its position, and one active default at most.
    QList<CatalogItemPortion> catalogPortions() const;

private:
    QString nextLocalId();

    QList<PortionDraft> drafts_;
    qint64 lastStamp_ = 0;
};

} // namespace dovrenta

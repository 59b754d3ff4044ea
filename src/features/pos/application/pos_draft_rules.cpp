#include "features/pos/application/pos_draft_rules.h"

#include "features/auth/data/app_user.h"

namespace dovrenta {

namespace {

void appendTrimmed(QStringList& parts, const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        parts.append(trimmed);
    }
}

void appendName(QStringList& names, const std::optional<QString>& name)
{
    if (name && !name->trimmed().isEmpty() && !names.contains(*name)) {
        names.append(*name);
    }
}

template <class T, class Field> std::optional<QString> fieldOf(const std::optional<T>& record, Field field)
{
    return record ? std::optional<QString>((*record).*field) : std::nullopt;
}

} // namespace

QString draftDefaultLabel(const PosState& state, QTime localTime)
{
    QStringList parts;
    appendTrimmed(parts, fieldOf(state.customer, &Customer::name));
    appendTrimmed(parts, fieldOf(state.table, &DiningTable::name));
    if (state.orderType == PosOrderType::delivery) {
        appendTrimmed(parts, fieldOf(state.savedLocation, &CustomerLocation::label));
    }
    return parts.isEmpty() ? u"POS draft " + localTime.toString(QStringLiteral("HH:mm"))
                           : parts.join(QStringLiteral(" - "));
}

PosDraft draftFromState(
    const PosState& state, const QString& label, const std::optional<AppUser>& user, const QDateTime& now)
{
    const std::optional<PosDraft>& active = state.activeDraft;
    const PosOrderType type = state.orderType.value_or(PosOrderType::eatIn);
    const std::optional<QString> userId = fieldOf(user, &AppUser::id);
    const std::optional<QString> userName = fieldOf(user, &AppUser::name);
    PosDraft draft { .id = active ? active->id : createPosDraftId(),
        .label = label,
        .orderType = type,
        .customerId = fieldOf(state.customer, &Customer::id),
        .customerName = fieldOf(state.customer, &Customer::name),
        .customerPhone = fieldOf(state.customer, &Customer::mobileNumber),
        .customerLocationId
        = state.usesOneTimeLocation ? std::nullopt : fieldOf(state.savedLocation, &CustomerLocation::id),
        .diningAreaId = fieldOf(state.area, &DiningArea::id),
        .diningAreaName = fieldOf(state.area, &DiningArea::name),
        .diningTableId = fieldOf(state.table, &DiningTable::id),
        .diningTableName = fieldOf(state.table, &DiningTable::name),
        .diningTableSeatCount = state.table ? std::optional(state.table->seatCount) : std::nullopt,
        .items = state.cart,
        .createdByUserId = active && active->createdByUserId ? active->createdByUserId : userId,
        .createdByUserName = active && active->createdByUserName ? active->createdByUserName : userName,
        .lastEditedByUserId = userId,
        .lastEditedByUserName = userName,
        .editorNames = active ? active->editorNames : QStringList(),
        .createdAt = active ? active->createdAt : now,
        .updatedAt = now };
    if (type == PosOrderType::delivery) {
        draft.deliveryAddress = state.usesOneTimeLocation
            ? state.oneTime.address
            : fieldOf(state.savedLocation, &CustomerLocation::address);
    }
    appendName(draft.editorNames, draft.createdByUserName);
    appendName(draft.editorNames, userName);
    return draft;
}

std::optional<CustomerLocation> draftLocation(const PosDraft& draft)
{
    if (!draft.customerId || (!draft.customerLocationId && !draft.deliveryAddress)) {
        return std::nullopt;
    }
    return CustomerLocation { .id = draft.customerLocationId.value_or(u"draft_location_" + draft.id),
        .customerId = *draft.customerId,
        .label = QStringLiteral("Draft location"),
        .address = draft.deliveryAddress.value_or(QString()),
        .isDefault = true };
}

std::optional<Customer> draftCustomer(const PosDraft& draft)
{
    if (!draft.customerId || !draft.customerName) {
        return std::nullopt;
    }
    Customer customer { .id = *draft.customerId,
        .name = *draft.customerName,
        .mobileNumber = draft.customerPhone.value_or(QString()) };
    if (std::optional<CustomerLocation> location = draftLocation(draft)) {
        customer.locations.append(std::move(*location));
    }
    return customer;
}

} // namespace dovrenta

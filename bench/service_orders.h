#pragma once

#include "core/utils/json.h"

#include <QUuid>

#include <string>

namespace dovrenta::bench {

// The service's orders: those of `sample` (the sample restaurant's), repeated
// under fresh ids and numbers up to `count`.
inline Json serviceOrders(const Json& sample, int count)
{
    Json orders = Json::array();
    for (int index = 0; index < count; ++index) {
        Json order = sample.at(std::size_t(index) % sample.size());
        order["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        order["order_number"] = "ORD-" + std::to_string(200000 + index);
        orders.push_back(std::move(order));
    }
    return orders;
}

} // namespace dovrenta::bench

#pragma once

#include "core/localization/app_translations.h"
#include "features/orders/data/order_status.h"
#include "shared/theme/theme_colors.h"

#include <QWidget>

#include <optional>

namespace dovrenta {

// The text of an order status: "order.status.served" ("Served") for a delivered
// dine-in order, else "order.status.<wire value>" with the status's English
// label as fallback.
QString orderStatusLabel(const AppTranslations& texts, OrderStatus status,
    std::optional<OrderFulfillmentType> type = std::nullopt);

struct StatusChipColors {
    QColor background;
    QColor foreground;

    bool operator==(const StatusChipColors&) const = default;
};

// The chip colours of a status in a theme: green when done (prepared, packed,
// delivered), blue on the way (assigned, out for delivery), red when cancelled,
// the theme's neutral surface pair for a new or preparing order.
StatusChipColors orderStatusChipColors(OrderStatus status, const ThemeColors& colors);

// A borderless pill with the status's label in bold, in the status's colours.
class StatusChip : public QWidget {
    Q_OBJECT

public:
    StatusChip(const AppTranslations& texts, OrderStatus status,
        std::optional<OrderFulfillmentType> type = std::nullopt, QWidget* parent = nullptr);

    void setStatus(OrderStatus status, std::optional<OrderFulfillmentType> type = std::nullopt);
    void retranslate(const AppTranslations& texts);

    OrderStatus status() const { return status_; }
    QString shownLabel() const { return label_; }
    StatusChipColors shownColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    AppTranslations texts_;
    OrderStatus status_;
    std::optional<OrderFulfillmentType> type_;
    QString label_;
};

} // namespace dovrenta

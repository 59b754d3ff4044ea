#pragma once

#include "core/utils/map_coordinates.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QVBoxLayout;

namespace dovrenta {

// Puts a location shared into the application ("sharedLocationOrderPicker",
// its extra a SharedMapLocation) onto one of the signed-in agent's
// deliveries of today: the agent picks the order, confirms the address note
// in a sheet, and the order's delivery location is written local-first; then
// the order's details open.
class SharedLocationOrderPickerScreen : public AppScreen {
    Q_OBJECT

public:
    SharedLocationOrderPickerScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    // The orders offered, in order.
    const QList<DeliveryOrder>& candidates() const { return candidates_; }
    // Asks for the note and writes the location onto `order`.
    void choose(const DeliveryOrder& order);

    // The coordinates with seven decimals, else the link, else the text.
    static QString locationSummary(const AppTranslations& texts, const SharedMapLocation& location);

protected:
    void retranslate() override;

private:
    QCoro::Task<bool> update(DeliveryOrder order);
    QList<DeliveryOrder> currentCandidates() const;
    // Draws the candidates anew when they changed.
    void followCandidates();
    void draw();

    const std::optional<SharedMapLocation> location_;
    std::optional<QList<DeliveryOrder>> orders_;
    QList<DeliveryOrder> candidates_;
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* content_;
};

} // namespace dovrenta

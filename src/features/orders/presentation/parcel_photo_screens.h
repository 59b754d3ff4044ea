#pragma once

#include "core/state/async_value.h"
#include "core/state/row_snapshot.h"
#include "features/orders/data/delivery_order.h"
#include "shared/widgets/app_screen.h"

#include <optional>

class QLabel;

namespace dovrenta {

class BusyButton;
class PhotoCaptureCard;

// A delivery agent's step that needs a parcel photo first: the order's
// number and customer, the photo card (taken through the image picker, kept
// in this device's photo folder) and the button that sends the step with the
// photo, on only with a photo and while nothing is being sent. After a
// successful send it confirms and goes to the agent's orders.
class ParcelPhotoScreen : public AppScreen {
    Q_OBJECT

public:
    PhotoCaptureCard* photoCard() const { return photo_; }
    BusyButton* submitButton() const { return submit_; }
    const std::optional<DeliveryOrder>& order() const { return order_; }

protected:
    struct Texts {
        const char* titleKey;
        const char* titleEnglish;
        const char* captureKey;
        const char* captureEnglish;
        const char* submitKey;
        const char* submitEnglish;
        const char* doneKey;
        const char* doneEnglish;
    };

    ParcelPhotoScreen(ShellServices& shell, const RouteEntry& entry, const QString& pageTitle, Texts texts,
        QWidget* parent);

    // Whether the step can be sent besides the photo and the busy state.
    virtual bool canSubmit() const { return true; }
    // Sends the step for `order` with the photo at `photoPath`.
    virtual QCoro::Task<> submit(DeliveryOrder order, QString photoPath) = 0;
    // Shows the state again (after a change of what canSubmit() reads).
    void refresh();

    void retranslate() override;
    QWidget* currentField() const override;

private:
    void showOrders(const AsyncValue<RowSnapshot<DeliveryOrder>>& orders);
    void send();

    QString orderId_;
    Texts texts_;
    std::optional<DeliveryOrder> order_;
    QLabel* missing_;
    QWidget* content_;
    QLabel* number_;
    QLabel* customer_;
    PhotoCaptureCard* photo_;
    BusyButton* submit_;
};

// "deliveryOrderSelfAssign": an agent takes a packed order for themselves,
// with the parcel photo.
class SelfAssignOrderScreen final : public ParcelPhotoScreen {
    Q_OBJECT

public:
    SelfAssignOrderScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

protected:
    bool canSubmit() const override;
    QCoro::Task<> submit(DeliveryOrder order, QString photoPath) override;
};

// "deliveryOrderStartPhoto": an assigned order without a parcel photo goes
// out for delivery with the photo taken here.
class StartDeliveryPhotoScreen final : public ParcelPhotoScreen {
    Q_OBJECT

public:
    StartDeliveryPhotoScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

protected:
    QCoro::Task<> submit(DeliveryOrder order, QString photoPath) override;
};

} // namespace dovrenta

#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "core/utils/map_coordinates.h"
#include "features/customers/data/customer_location.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace dovrenta {

class AppRouter;
class PickerList;

// Opens the map picker at a position and gives the place picked, or none.
using MapPickAction = std::function<QCoro::Task<std::optional<MapPickedLocation>>(MapPickerInitial)>;

// The map picker page of `router` ("adminMapPicker") as a pick action; it
// gives none once the router is gone.
MapPickAction mapPickerPage(AppRouter& router);

// What the delivery location sheet starts from: the customer's saved
// locations, the one chosen on the POS, whether the POS uses a one-time
// location and its texts and coordinates, a location shared into the
// application, and the map picker ("Pick on Map" shows only with one).
// Without `offersSaved` the sheet is the one-time form alone; without
// `savingAllowed` it says that the location serves this order only, instead
// of offering to save it, whose switch starts as `saveForLaterAtStart`.
struct PosDeliveryLocationInput {
    QList<CustomerLocation> locations;
    std::optional<QString> selectedLocationId;
    bool useOneTimeLocation = false;
    std::optional<QString> address;
    std::optional<QString> mapLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<SharedMapLocation> sharedLocation;
    MapPickAction pickOnMap;
    bool offersSaved = true;
    bool savingAllowed = true;
    bool saveForLaterAtStart = false;
};

// Where to deliver: a saved location, or a one-time address (with its link,
// coordinates and whether to keep it as a saved location under `label`).
struct PosLocationDraft {
    bool isOneTime = false;
    std::optional<CustomerLocation> location;
    QString address;
    std::optional<QString> mapLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool saveForLater = false;
    std::optional<QString> label;

    bool operator==(const PosLocationDraft&) const = default;
};

// The delivery location sheet: "Saved" (the customer's locations) or
// "One-time" (address, map link read for coordinates, latitude and
// longitude, save for later with a label); "Use Location" checks and hands
// back the draft. It stores nothing itself.
class DeliveryLocationSheet : public QWidget {
    Q_OBJECT

public:
    DeliveryLocationSheet(const AppTranslations& texts, PosDeliveryLocationInput input,
        std::function<void(PosLocationDraft)> answer, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<PosLocationDraft>> pick(
        ProviderContainer& container, QPointer<QWidget> context, PosDeliveryLocationInput input);

private:
    void useOneTime(bool oneTime);
    void submit();
    QCoro::Task<> pickOnMap();
    QWidget* oneTimeForm();

    AppTranslations texts_;
    PosDeliveryLocationInput input_;
    std::function<void(PosLocationDraft)> answer_;
    std::optional<QString> selectedLocationId_;
    bool oneTime_ = false;
    QAbstractButton* savedChoice_;
    QAbstractButton* oneTimeChoice_;
    QStackedWidget* body_;
    PickerList* saved_;
    QPlainTextEdit* address_;
    QLineEdit* mapLink_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QAbstractButton* saveForLater_;
    QWidget* labelField_;
    QLineEdit* label_;
    QLabel* error_;
};

} // namespace dovrenta

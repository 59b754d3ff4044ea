#pragma once

#include "core/utils/map_coordinates.h"
#include "features/map/presentation/place_search.h"
#include "shared/widgets/app_screen.h"

#include <memory>
#include <optional>

class QAction;
class QGeoPositionInfoSource;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace dovrenta {

class BusyButton;
class PickerList;
class TileMapView;

// Sets a delivery point: the user moves the map under its fixed pin, picks a
// place found by name or takes the device's position; "Use Pin" pops the
// page with the MapPickedLocation (the found place's name as its label while
// the pin stays there).
class MapPickerScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr MapCoordinates defaultCenter { 9.9816, 76.2999 };
    static constexpr int startZoom = 15;
    static constexpr int placeZoom = 17;
    static constexpr int debounceMs = 450;
    static constexpr int shownResults = 5;
    static constexpr int mapHeight = 420;

    MapPickerScreen(ShellServices& shell, const RouteEntry& entry);
    ~MapPickerScreen() override;

    // Where the pin stands, and the label it carries.
    MapCoordinates selectedCenter() const { return selectedCenter_; }
    const std::optional<QString>& selectedLabel() const { return selectedLabel_; }
    const QList<PlaceSearchResult>& results() const { return results_; }
    // The search message shown (empty: none) and whether a search runs.
    QString searchMessage() const;
    bool isSearching() const { return searching_; }
    // The message of the last "Use Current" (empty: none).
    QString locationMessage() const;
    TileMapView* map() const { return map_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* useCurrentButton() const;
    QPushButton* usePinButton() const { return usePin_; }
    PickerList* resultList() const { return resultList_; }

protected:
    void retranslate() override;

private:
    void queueSearch(const QString& text);
    void clearSearch();
    void searchPlaces();
    void showResults(int generation, QList<PlaceSearchResult> found);
    void selectSearchResult(int index);
    void useCurrentLocation();
    void locationFailed(int error);
    void setLocating(bool locating);
    void confirmLocation();
    void showState();

    std::shared_ptr<PlaceSearchClient> searchClient_;
    QGeoPositionInfoSource* positionSource_ = nullptr;
    MapCoordinates selectedCenter_;
    std::optional<QString> selectedLabel_;
    QList<PlaceSearchResult> results_;
    // A message as its text key and English text.
    struct Message {
        const char* key;
        const char* english;
    };
    std::optional<Message> searchMessage_;
    std::optional<Message> locationMessage_;
    bool searching_ = false;
    bool locating_ = false;
    int searchGeneration_ = 0;

    QTimer* debounce_;
    QLineEdit* search_;
    QAction* clear_;
    QProgressBar* progress_;
    PickerList* resultList_;
    QLabel* message_;
    TileMapView* map_;
    QLabel* instruction_;
    QLabel* coordinates_;
    QLabel* label_;
    QLabel* locationMessageLabel_;
    BusyButton* useCurrent_;
    QPushButton* usePin_;
    QLabel* notice_;
};

} // namespace dovrenta

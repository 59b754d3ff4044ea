#pragma once

#include "core/localization/app_translations.h"
#include "core/utils/map_coordinates.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrenta {

class AppRouter;

// The fields of a saved location that both customer forms show: the label,
// the address, a pasted map link whose coordinates are read on every change
// (mapLinkChange: a link that names no place clears them), the map button ("Pick on Map",
// "Update Map Pin" once a pin is set) and the line of the coordinates.
class LocationFields : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // The label field's caption.
        const char* labelKey;
        const char* labelEnglish;
        // The address field's height in lines.
        int addressMinLines;
        int addressMaxLines;
        // A place picked on the map is also written as a web map link.
        bool writesLinkOnPick;
    };

    LocationFields(Options options, QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);

    // Fills the fields from a stored location; its coordinates are kept as given.
    void fill(const QString& label, const QString& address, const QString& link,
        std::optional<double> latitude, std::optional<double> longitude);

    QLineEdit* labelField() const { return label_; }
    QPlainTextEdit* addressField() const { return address_; }
    QLineEdit* mapLinkField() const { return mapLink_; }
    QPushButton* mapButton() const { return mapButton_; }
    QLabel* coordinatesLine() const { return coordinates_; }
    std::optional<double> latitude() const { return latitude_; }
    std::optional<double> longitude() const { return longitude_; }
    // The address, the link or a coordinate is given (the label alone does not count).
    bool isInUse() const;

    // Opens the map picker at the current coordinates and takes the place picked.
    QCoro::Task<> pickOnMap(QPointer<AppRouter> router);

Q_SIGNALS:
    // The map button was pressed.
    void mapRequested();

private:
    void setCoordinates(std::optional<double> latitude, std::optional<double> longitude);
    void redraw();

    Options options_;
    QLabel* labelCaption_;
    QLabel* addressCaption_;
    QLabel* mapLinkCaption_;
    QLineEdit* label_;
    QPlainTextEdit* address_;
    QLineEdit* mapLink_;
    QPushButton* mapButton_;
    QLabel* coordinates_;
    AppTranslations texts_ { QStringLiteral("en") };
    QString offeredLabel_; // the label the field holds until one is written or filled in
    std::optional<double> latitude_;
    std::optional<double> longitude_;
};

} // namespace dovrenta

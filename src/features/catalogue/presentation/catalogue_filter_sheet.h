#pragma once

#include "core/localization/app_translations.h"
#include "features/catalogue/data/catalogue_listing_filter.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace dovrenta {

// What the filter sheet closes with: the new listing state, or none (closed).
using CatalogueFilterSheetResult = std::optional<CatalogueListingFilter>;

// The bottom sheet in which the catalogue's filters are set in one go:
// category, food type, availability, picture, portion count and a price range.
// It edits a copy; Apply hands back the given state with these filters (search
// text and sort unchanged), Clear filters the given state with none.
class CatalogueFilterSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoColumnWidth = 620;

    CatalogueFilterSheet(const AppTranslations& texts, CatalogueListingFilter filter,
        const QList<CatalogCategory>& categories, SheetAnswer<CatalogueFilterSheetResult> answer,
        QWidget* parent = nullptr);

    // The state Apply would hand back now.
    CatalogueListingFilter applied() const;

    QComboBox* categoryField() const { return category_; }
    QComboBox* foodTypeField() const { return foodType_; }
    QComboBox* availabilityField() const { return availability_; }
    QComboBox* imageField() const { return image_; }
    QComboBox* portionsField() const { return portions_; }
    QLineEdit* minPriceField() const { return minPrice_; }
    QLineEdit* maxPriceField() const { return maxPrice_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutCells();

    CatalogueListingFilter given_;
    SheetAnswer<CatalogueFilterSheetResult> answer_;
    QComboBox* category_;
    QComboBox* foodType_;
    QComboBox* availability_;
    QComboBox* image_;
    QComboBox* portions_;
    QLineEdit* minPrice_;
    QLineEdit* maxPrice_;
    QPushButton* apply_;
    QPushButton* clear_;
    QPushButton* close_;
    QGridLayout* grid_;
    QList<QWidget*> cells_;
    int columns_ = 0;
};

} // namespace dovrenta

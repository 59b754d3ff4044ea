#pragma once

#include "core/localization/app_translations.h"
#include "features/catalogue/data/catalogue_listing_filter.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>

namespace dovrenta {

class CatalogImageCache;

// The catalogue listing as a table: one row per entry, in the columns of the
// wide table (product, category, portions, food type, status, action); the
// cards show the product column with the roles below. The product's
// decoration is the placeholder icon; the delegate paints the picture of
// pictureRole over it once the picture cache has it, and the row changes when
// it arrives.
class CatalogueEntriesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { product, category, portions, foodType, status, action, columns };
    enum Role {
        descriptionRole = Qt::UserRole + 1, // the trimmed description, or empty
        categoryLineRole, // "<category> - <food type>"
        portionsRole, // the portion summary
        availableRole, // bool
        statusTextRole, // "Available" or "Unavailable"
        itemIdRole,
        tileLineRole, // "<portion summary> - <food type>"
        ingredientsRole, // the first four ingredients (QStringList)
        pictureRole, // the item's picture reference (pictureReference), or empty
    };

    CatalogueEntriesModel(
        std::shared_ptr<CatalogImageCache> images, bool readOnly, QObject* parent = nullptr);

    void setEntries(QList<CatalogueProductEntry> entries);
    void setTexts(AppTranslations texts);
    const QList<CatalogueProductEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<CatalogImageCache> images_;
    bool readOnly_;
    AppTranslations texts_ { QStringLiteral("en") };
    QList<CatalogueProductEntry> entries_;
};

} // namespace dovrenta

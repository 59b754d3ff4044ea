/*
 * Presents catalogue products as a flat table, one row per product, for views and delegates. The
 * owner supplies rows through setEntries() and translations through setTexts(); data() formats
 * cells from both on demand, so no formatted text is stored. Custom roles give a tile delegate the
 * whole product from a single index, while the standard roles depend on the column. When the image
 * cache reports a picture, the rows using it are announced as changed.
 */
#include "features/catalogue/presentation/catalogue_entries_model.h"

#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_texts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"

namespace dovrenta {

CatalogueEntriesModel::CatalogueEntriesModel(
    std::shared_ptr<CatalogImageCache> images, bool readOnly, QObject* parent)
    : QAbstractTableModel(parent)
    , images_(std::move(images))
    , readOnly_(readOnly)
{
    // Several products may share a picture, so the search does not stop at the first match.
    // Comparing through pictureReference() matters: it trims like the cache does, so the emitted
    // reference is equal.
    connect(images_.get(), &CatalogImageCache::loaded, this, [this](const QString& reference) {
        for (int row = 0; row < entries_.size(); ++row) {
            if (pictureReference(entries_[row].item) == reference) {
                Q_EMIT dataChanged(index(row, product), index(row, product), { Qt::DecorationRole });
            }
        }
    });
}

// A full reset, so views drop their selection and current index along with the old rows.
void CatalogueEntriesModel::setEntries(QList<CatalogueProductEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void CatalogueEntriesModel::setTexts(AppTranslations texts)
{
    texts_ = std::move(texts);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
    // Without rows the last index would be row -1, which is invalid.
    if (!entries_.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
    }
}

int CatalogueEntriesModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children; a valid parent therefore reports no rows, as Qt expects of a table.
    return parent.isValid() ? 0 : int(entries_.size());
}

int CatalogueEntriesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns);
}

QVariant CatalogueEntriesModel::data(const QModelIndex& index, int role) const
{
    // Guards the row access below against an invalid index or one outside the table.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const CatalogueProductEntry& entry = entries_[index.row()];
    const CatalogItem& item = entry.item;
    // These roles ignore the column, so a list view showing only the first column still reaches
    // every value.
    switch (role) {
    case descriptionRole:
        return item.description.value_or(QString()).trimmed();
    case categoryLineRole:
        return QString(
            entry.category.name + QStringLiteral(" - ") + catalogue_texts::foodType(texts_, item.foodType));
    case portionsRole:
        return catalogue_texts::portionSummary(texts_, item);
    case availableRole:
        return item.isAvailable;
    case statusTextRole:
        return catalogue_texts::availability(texts_, item.isAvailable);
    case itemIdRole:
        return item.id;
    case tileLineRole:
        return QString(catalogue_texts::portionSummary(texts_, item) + QStringLiteral(" - ")
            + catalogue_texts::foodType(texts_, item.foodType));
    case ingredientsRole:
        // At most the first four: six ingredients give four, two give two.
        return QStringList(item.ingredients.mid(0, 4));
    case pictureRole:
        return pictureReference(item);
    default:
        break;
    }
    if (role == Qt::DecorationRole) {
        // Only a general icon is given here; the item's own picture is found through pictureRole.
        if (index.column() == product) {
            return AppIcons::icon(AppIcon::restaurantMenu, &ThemeColors::onSurfaceVariant);
        }
        if (index.column() == action && !readOnly_) {
            return AppIcons::icon(AppIcon::edit, &ThemeColors::onSurfaceVariant);
        }
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() == action && !readOnly_) {
        return plainToolTip(texts_.t("catalogue.item.edit", "Edit item"));
    }
    // The accessible text equals the displayed one; other roles end here with no value.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    switch (index.column()) {
    case product:
        return item.name;
    case category:
        return entry.category.name;
    case portions:
        return catalogue_texts::portionSummary(texts_, item);
    case foodType:
        return catalogue_texts::foodType(texts_, item.foodType);
    case status:
        return catalogue_texts::availability(texts_, item.isAvailable);
    // The action column has an icon and a tooltip but no text.
    default:
        return {};
    }
}

QVariant CatalogueEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case product:
        return texts_.t("catalogue.product", "Product");
    case category:
        return texts_.t("catalogue.category.label", "Category");
    case portions:
        return texts_.t("catalogue.portions.title", "Portions");
    case foodType:
        return texts_.t("catalogue.food_type", "Food type");
    case status:
        return texts_.t("common.status", "Status");
    // An empty string keeps the action column's header blank; without a value, a view could show a
    // section number instead.
    default:
        return QString();
    }
}

} // namespace dovrenta

#include "moc_catalogue_entries_model.cpp"

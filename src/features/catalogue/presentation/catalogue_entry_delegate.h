#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace dovrenta {

class CatalogImageCache;

// Paints the catalogue listing's cells that are more than a text: the product
// (picture, bold name, description), the availability pill, and, in `card`
// mode, a whole entry as a card (picture, name, category and food type,
// portions, pill, and a chevron when the card opens the item).
class CatalogueEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // tile: picture, name, portions and food type, up to four ingredient
    // chips, and an edit icon when the tile opens the item.
    enum class Mode { tableCell, card, tile };

    // `images`: where the pictures come from; none paints placeholders only.
    CatalogueEntryDelegate(
        Mode mode, bool chevron, std::shared_ptr<CatalogImageCache> images, QObject* parent = nullptr);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int tableRowHeight = 64;
    static constexpr int cardHeight = 124;
    static constexpr int tileHeight = 104;

private:
    void paintProduct(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
        QRect area, int pictureSize) const;
    void paintPill(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, QPoint at) const;
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintTile(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The rounded card behind a card or a tile, with its hover and selection.
    QRect paintFrame(QPainter* painter, const QStyleOptionViewItem& option) const;

    Mode mode_;
    bool chevron_;
    std::shared_ptr<CatalogImageCache> images_;
};

} // namespace dovrenta

#pragma once

#include "shared/widgets/item_list_layout.h"

#include <QList>

namespace dovrenta {

// A row of two items, as a card's head of names and a status chip is laid
// out: the first takes the width the second leaves it and the second stands
// at the row's end at its preferred size, both at the top; a row narrower
// than the first item's minimum and the second's preferred width puts the
// second under the first, at the start. Its height follows its width.
class WrappingRowLayout : public ItemListLayout {
public:
    explicit WrappingRowLayout(int spacing, QWidget* parent = nullptr);
    void addLayout(QLayout* layout);

    void addItem(QLayoutItem* item) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Places {
        QRect first;
        QRect second;
    };

    // Whether the second item stands beside the first in a row `width` px wide.
    bool fitsBeside(int width) const;
    // The shown items: hidden widgets take no place.
    QList<QLayoutItem*> shownItems() const;
    // Where the shown items go in `rect`.
    Places arrange(const QRect& rect) const;

    int spacing_;
};

} // namespace dovrenta

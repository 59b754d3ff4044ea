#pragma once

#include "layout_check.h"
#include "shared/widgets/status_chip.h"

#include <QStringList>
#include <QWidget>

namespace dovrenta::test {

// The texts of the visible labels, chips and buttons of `root` that do not
// fit the space they got (labels that give up their width on purpose, with an
// ignored horizontal size policy, excepted).
inline QStringList clippedTexts(QWidget* root)
{
    QStringList clipped = clippedTextsOf(root);
    for (StatusChip* chip : root->findChildren<StatusChip*>()) {
        if (chip->isVisible() && chip->sizeHint().width() > chip->width()) {
            clipped << chip->shownLabel();
        }
    }
    return clipped;
}

} // namespace dovrenta::test

#pragma once

#include "shared/widgets/status_chip.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace dovrenta::test {

// The texts of the visible labels, chips and push buttons of `root` that do
// not fit the space they got (labels that give up their width on purpose,
// with an ignored horizontal size policy, excepted).
inline QStringList clippedTexts(QWidget* root)
{
    QStringList clipped;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible()) {
            continue;
        }
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width()
                || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        if (!fits) {
            clipped << label->text();
        }
    }
    for (StatusChip* chip : root->findChildren<StatusChip*>()) {
        if (chip->isVisible() && chip->sizeHint().width() > chip->width()) {
            clipped << chip->shownLabel();
        }
    }
    for (QPushButton* pushButton : root->findChildren<QPushButton*>()) {
        if (pushButton->isVisible() && pushButton->sizeHint().width() > pushButton->width()) {
            clipped << pushButton->text();
        }
    }
    return clipped;
}

} // namespace dovrenta::test

#include "shared/widgets/painted_font.h"

#include <QWidget>

namespace dovrenta {

QFont paintedFont(const QWidget* widget, int pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont scaledFont(QFont font, qreal factor)
{
    if (font.pixelSize() > 0) {
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    } else {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}

} // namespace dovrenta

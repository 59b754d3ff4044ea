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

} // namespace dovrenta

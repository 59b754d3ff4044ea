#pragma once

#include <QFont>

class QWidget;

namespace dovrenta {

// The font of texts a widget paints itself: the widget's family at a pixel
// size and weight.
QFont paintedFont(const QWidget* widget, int pixelSize, QFont::Weight weight);

} // namespace dovrenta

#pragma once

#include <QFont>

class QWidget;

namespace dovrenta {

// The font of texts a widget paints itself: the widget's family at a pixel
// size and weight.
QFont paintedFont(const QWidget* widget, int pixelSize, QFont::Weight weight);

// `font` made `factor` times as large, in the unit it is sized in (pixels or points).
QFont scaledFont(QFont font, qreal factor);

} // namespace dovrenta

#pragma once

#include <QColor>
#include <QIcon>

namespace dovrenta {

enum class FeedbackGlyph { errorOutline, warningTriangle, infoOutline, checkCircle, copy, close };

// A line icon in `color`, drawn crisp at every size and device pixel ratio.
QIcon feedbackGlyphIcon(FeedbackGlyph glyph, const QColor& color);

} // namespace dovrenta

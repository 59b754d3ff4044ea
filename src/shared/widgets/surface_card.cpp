/*
 * Sets up a framed, padded column from the theme's metrics; a child given to the constructor
 * becomes its first entry, and without one the column starts empty.
 */
#include "shared/widgets/surface_card.h"

#include "shared/theme/theme_style.h"

#include <QVBoxLayout>

namespace dovrenta {

SurfaceCard::SurfaceCard(QWidget* child, QWidget* parent)
    : QFrame(parent)
    , content_(new QVBoxLayout(this))
{
    setCardStyle(this);
    const int padding = ThemeMetrics::cardPadding;
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(ThemeMetrics::spacing);
    if (child) {
        content_->addWidget(child);
    }
}

} // namespace dovrenta

#include "moc_surface_card.cpp"

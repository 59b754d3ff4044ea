// The entry point of the application library.
#include "core/engine/app_entry.h"
#include "core/engine/engine.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace dovrenta {
namespace {

// Stands in for the root view until the application's screens exist.
void buildPlaceholderRootView(QWidget& contentView)
{
    auto* layout = new QVBoxLayout(&contentView);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Dovrenta"), &contentView);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
}

} // namespace
} // namespace dovrenta

void dovrenta_app_main(dovrenta::Engine* engine)
{
    if (!engine) {
        return;
    }
    dovrenta::buildPlaceholderRootView(engine->contentView());
    engine->reportFirstFrame();
}

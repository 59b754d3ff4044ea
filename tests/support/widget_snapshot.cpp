/*
 * Saves images as PNG files in the test output folder, which is made on demand. saveWidgetPng()
 * grabs the widget and goes through saveImagePng(); a null widget or image gives an empty path.
 */
#include "widget_snapshot.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace dovrenta::test {

QString saveImagePng(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(DOVRENTA_TEST_OUTPUT_DIR "/screenshots");
    if (image.isNull() || !QDir().mkpath(folder)) {
        return {};
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QString saveWidgetPng(QWidget* widget, const QString& name)
{
    return widget ? saveImagePng(widget->grab().toImage(), name) : QString();
}

} // namespace dovrenta::test

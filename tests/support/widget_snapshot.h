#pragma once

#include <QString>

class QImage;
class QWidget;

namespace dovrenta::test {

// Renders `widget` into "<build>/test-output/screenshots/<name>.png" for review
// and returns the file's path (empty when it could not be written).
QString saveWidgetPng(QWidget* widget, const QString& name);
// The same for an image, such as a printed page.
QString saveImagePng(const QImage& image, const QString& name);

} // namespace dovrenta::test

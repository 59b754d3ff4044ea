#include "widget_snapshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace dovrenta::test {

QString saveWidgetPng(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(DOVRENTA_TEST_OUTPUT_DIR "/screenshots");
    if (!widget || !QDir().mkpath(folder)) {
        return {};
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace dovrenta::test

// A stand-in for libapp.so in the host's tests. It shows a label and reports
// its first frame on the next turn of the event loop, prints every link the
// host hands it on standard output, and closes the window when handed
// "dovrenta://test/close-window".
#include "core/engine/app_entry.h"
#include "core/engine/engine.h"
#include "core/engine/method_channel.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>

void dovrenta_app_main(dovrenta::Engine* engine)
{
    using namespace dovrenta;
    QWidget& contentView = engine->contentView();
    new QLabel(QStringLiteral("Host test application"), &contentView);

    QPointer<QWidget> window = contentView.window();
    const MethodChannel links(
        engine->channels(), QStringLiteral("online.brasvella/app_link"), ChannelSide::Application);
    links.setMethodCallHandler(immediateHandler([window](const MethodCall& call) {
        const QString link = call.arguments.toString();
        std::printf("%s %s\n", qPrintable(call.method), qPrintable(link));
        std::fflush(stdout);
        if (link == QLatin1String("dovrenta://test/close-window") && window) {
            QTimer::singleShot(0, window, &QWidget::close);
        }
        return MethodResult::success();
    }));

    QTimer::singleShot(0, &contentView, [engine] {
        engine->reportFirstFrame();
        std::printf("first frame\n");
        std::fflush(stdout);
    });
}

#pragma once

#include "shared/widgets/modal_bottom_sheet.h"
#include "support/themed_test.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace dovrenta::test {

// A test with an active window of 1280 by 800 that sheets and dialogs open over.
class SheetWindowTest : public ThemedTest {
protected:
    SheetWindowTest()
    {
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The open sheet: closed ones go at once.
    ModalBottomSheet* sheet() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<ModalBottomSheet*>();
    }

    QWidget window;
};

} // namespace dovrenta::test

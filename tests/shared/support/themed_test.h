#pragma once

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace dovrenta::test {

// A test that may apply a theme: afterwards the application has the desktop's
// palette again and no stylesheet, so the next test starts unthemed.
class ThemedTest : public testing::Test {
protected:
    ThemedTest()
        : desktopPalette_(QApplication::palette())
    { }
    ~ThemedTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(desktopPalette_);
    }

private:
    QPalette desktopPalette_;
};

} // namespace dovrenta::test

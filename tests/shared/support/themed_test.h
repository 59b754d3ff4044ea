#pragma once

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <gtest/gtest.h>

namespace dovrenta::test {

// A test that may apply a theme: afterwards the application has the desktop's
// palette and font again and no stylesheet, so the next test starts unthemed.
class ThemedTest : public testing::Test {
protected:
    ThemedTest()
        : desktopPalette_(QApplication::palette())
        , desktopFont_(QApplication::font())
    { }
    ~ThemedTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(desktopPalette_);
        QApplication::setFont(desktopFont_);
    }

private:
    QPalette desktopPalette_;
    QFont desktopFont_;
};

} // namespace dovrenta::test

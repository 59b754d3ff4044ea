#pragma once

#include "shared/theme/app_icons.h"

#include <QWidget>

namespace dovrenta {

// An icon of the set, `size` px square, drawn in a colour role of the theme in
// force, so it follows a switch between light and dark.
class ThemedIcon : public QWidget {
    Q_OBJECT

public:
    ThemedIcon(AppIcon icon, int size, QColor ThemeColors::*role, QWidget* parent = nullptr);

    AppIcon icon() const { return icon_; }
    void setIcon(AppIcon icon);
    QSize sizeHint() const override { return { size_, size_ }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon icon_;
    int size_;
    QColor ThemeColors::*role_;
};

} // namespace dovrenta

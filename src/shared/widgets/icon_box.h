#pragma once

#include "shared/theme/app_icons.h"

#include <QWidget>

namespace dovrenta {

// A rounded square in the primary-container colour with an icon in the
// on-primary-container colour, as at the start of stat cards and action tiles.
class IconBox : public QWidget {
    Q_OBJECT

public:
    explicit IconBox(AppIcon icon, QWidget* parent = nullptr);

    AppIcon icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon icon_;
};

} // namespace dovrenta

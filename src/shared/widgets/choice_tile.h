#pragma once

#include "shared/theme/app_icons.h"
#include "shared/widgets/tile_button.h"

namespace dovrenta {

// One choice of a list in a sheet: an icon, a title and a subtitle, marked
// with a check and filled while it is the chosen one. A click (or Space /
// Enter while it has focus) emits clicked(); the owner sets the check.
class ChoiceTile : public TileButton {
    Q_OBJECT

public:
    ChoiceTile(AppIcon icon, QString title, QString subtitle, QWidget* parent = nullptr);

    void setTexts(QString title, QString subtitle);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect(int width) const;
    int textHeight(int width) const;

    AppIcon icon_;
    QString title_;
    QString subtitle_;
};

} // namespace dovrenta

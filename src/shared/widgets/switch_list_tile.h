#pragma once

#include "shared/widgets/tile_button.h"

namespace dovrenta {

// A row with a title, an optional subtitle below it and an on/off switch at
// its right end. A click anywhere on the row (or Space / Enter while it has
// focus) turns the switch; toggled() reports the new position.
class SwitchListTile : public TileButton {
    Q_OBJECT

public:
    explicit SwitchListTile(QString title = {}, QString subtitle = {}, QWidget* parent = nullptr);

    void setTexts(QString title, QString subtitle);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(int width) const;
    int textHeight(int width) const;

    QString title_;
    QString subtitle_;
};

} // namespace dovrenta

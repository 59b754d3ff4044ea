#pragma once

#include <QColor>
#include <QWidget>

namespace dovrenta {

// A rounded label in one colour: the text in that colour and extra bold, the
// fill the colour at `fillAlpha` and the border at `borderAlpha`, as the
// status of a table or an item is shown.
class TintedChip : public QWidget {
    Q_OBJECT

public:
    struct Look {
        int pixelSize = 12;
        int height = 26;
        double fillAlpha = 0.12;
        double borderAlpha = 0.48;
    };

    TintedChip(QString text, QColor color, Look look, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString text_;
    QColor color_;
    Look look_;
};

} // namespace dovrenta

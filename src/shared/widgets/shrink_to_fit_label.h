#pragma once

#include <QLabel>

namespace dovrenta {

// A one-line label that draws its text smaller when the text is wider than the
// label, so a long figure still fits its card. Left-aligned, plain text.
class ShrinkToFitLabel : public QLabel {
    Q_OBJECT

public:
    explicit ShrinkToFitLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The font the text is drawn with at the current width.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dovrenta

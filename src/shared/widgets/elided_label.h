#pragma once

#include <QLabel>

namespace dovrenta {

// A one-line label that cuts its text with an ellipsis when it is wider than
// the label; it takes whatever width its layout gives it. The whole text stays
// the label's text() and its tooltip when it is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text does not fit at the current width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace dovrenta

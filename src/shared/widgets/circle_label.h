#pragma once

#include <QFont>
#include <QWidget>

namespace dovrenta {

// A short text (a letter, a number) centred in a circle of the
// primary-container colour, as avatars and step numbers are shown.
class CircleLabel : public QWidget {
    Q_OBJECT

public:
    CircleLabel(QString text, int diameter, int pixelSize, QFont::Weight weight, QWidget* parent = nullptr);

    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int pixelSize_;
    QFont::Weight weight_;
};

} // namespace dovrenta

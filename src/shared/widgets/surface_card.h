#pragma once

#include <QFrame>

class QVBoxLayout;

namespace dovrenta {

// A card of the theme (card colour, 18 px corners, thin border) with 16 px of
// space around its content.
class SurfaceCard : public QFrame {
    Q_OBJECT

public:
    explicit SurfaceCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    // The column the card's content sits in.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    QVBoxLayout* content_;
};

} // namespace dovrenta

#pragma once

#include "shared/theme/app_icons.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace dovrenta {

class AppTranslations;

// A card holding one list row: an icon box, the title, the subtitle and a
// chevron pointing right. A click anywhere on the card (or Space / Enter while
// it has focus) runs the action. 12 px of space follow the card. Title and
// subtitle are English labels, shown translated under "action.".
class ActionTile : public QAbstractButton {
    Q_OBJECT

public:
    ActionTile(const AppTranslations& texts, QString title, QString subtitle, AppIcon icon,
        std::function<void()> action, QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);
    // Shows another subtitle (an English label, as the constructor takes it).
    void setSubtitle(const AppTranslations& texts, QString subtitle);

    QString shownTitle() const;
    QString shownSubtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect cardRect() const;

    QString title_;
    QString subtitle_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
};

} // namespace dovrenta

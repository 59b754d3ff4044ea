#pragma once

#include "app/theme/app_icons.h"

#include <QAbstractButton>

namespace dovrenta {

// One choice of a list in a sheet: an icon, a title and a subtitle, marked
// with a check and filled while it is the chosen one. A click (or Space /
// Enter while it has focus) emits clicked(); the owner sets the check.
class ChoiceTile : public QAbstractButton {
    Q_OBJECT

public:
    ChoiceTile(AppIcon icon, QString title, QString subtitle, QWidget* parent = nullptr);

    void setTexts(QString title, QString subtitle);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect textRect(int width) const;
    int textHeight(int width) const;

    AppIcon icon_;
    QString title_;
    QString subtitle_;
};

} // namespace dovrenta

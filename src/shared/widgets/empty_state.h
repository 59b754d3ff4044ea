#pragma once

#include "shared/theme/app_icons.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace dovrenta {

class AppTranslations;

// The placeholder of an empty list: a centred column with the icon in the
// primary colour at 42 px, the title and the message under it, with generous
// space above and below. Title and message are English labels, shown
// translated under "empty.".
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const AppTranslations& texts, QString title, QString message, AppIcon icon,
        QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);
    // Shows another title and message (English labels, as the constructor takes them).
    void setTexts(const AppTranslations& texts, QString title, QString message);

    QString shownTitle() const;
    QString shownMessage() const;

protected:
    // The centred column, for a subclass that adds lines under the message.
    QVBoxLayout* column() const { return column_; }

private:
    QString title_;
    QString message_;
    QVBoxLayout* column_;
    QLabel* titleLabel_;
    QLabel* messageLabel_;
};

} // namespace dovrenta

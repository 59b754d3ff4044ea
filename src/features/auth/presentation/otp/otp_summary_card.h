#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace dovrenta {

class RoleBadge;

// The card at the top of the code screen: an opened-mail tile in the primary
// colour with, when the user is known, a badge of the user's role below it,
// and three lines beside it: a title, how the code was sent and the number it
// went to.
class OtpSummaryCard : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString title;
        QString sentLine;
        QString number;
        // The role label of the known user; none hides the badge.
        std::optional<QString> roleLabel;
    };

    explicit OtpSummaryCard(QWidget* parent = nullptr);

    void setContent(const Content& content);

    QLabel* titleLabel() const { return title_; }
    QLabel* sentLabel() const { return sentLine_; }
    QLabel* numberLabel() const { return number_; }
    // The role badge's text, empty while it is hidden.
    QString roleBadgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoleBadge* badge_;
    QLabel* title_;
    QLabel* sentLine_;
    QLabel* number_;
};

} // namespace dovrenta

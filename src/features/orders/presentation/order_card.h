#pragma once

#include "core/localization/app_translations.h"
#include "features/orders/data/delivery_order.h"
#include "shared/theme/app_icons.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace dovrenta {

class ElidedLabel;
class FlowLayout;
class SlideAction;
class StatusChip;

// The next step a card offers, carried out with its slide control.
struct OrderCardAction {
    QString label;
    QColor color; // the theme's primary colour when invalid
    QColor foreground = Qt::white;
    bool outlined = false;
};

// What an order card shows besides the order: the Navigate button and the next step.
struct OrderCardOptions {
    bool navigate = false;
    std::optional<OrderCardAction> action;
};

// One order as a card: number, customer and status; phone; address; the first
// three lines; the amount, payment and fulfilment badges and the agent; the
// Navigate button and the slide control of the next step when given. A press
// elsewhere on the card emits tapped(). The card decides nothing about orders.
class OrderCard : public QWidget {
    Q_OBJECT

public:
    explicit OrderCard(const AppTranslations& texts, QWidget* parent = nullptr);

    void setOrder(const DeliveryOrder& order, const OrderCardOptions& options);
    // Draws the card as the current one of a list that has the keyboard.
    void setHighlighted(bool highlighted);
    void retranslate(const AppTranslations& texts);

    const DeliveryOrder& order() const { return order_; }
    // Parts, for tests and the lists that host the card.
    SlideAction* slide() const { return slide_; }
    QPushButton* navigateButton() const { return navigate_; }
    // The phone and the address, empty when their rows are hidden.
    QString phoneText() const;
    QString addressText() const;
    QString itemsText() const;
    QString moreItemsText() const;
    QStringList badgeTexts() const;
    QString agentText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void tapped();
    void navigateRequested();
    void primaryTriggered();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct BadgeLook {
        AppIcon icon;
        QString text;
        bool operator==(const BadgeLook&) const = default;
    };

    void fill();
    // Shows `badges` and the agent's name after them.
    void showBadges(const QList<BadgeLook>& badges, const QString& agent);

    AppTranslations texts_;
    DeliveryOrder order_;
    OrderCardOptions options_;
    bool highlighted_ = false;
    bool pressed_ = false;

    QLabel* number_;
    ElidedLabel* customer_;
    StatusChip* status_;
    QLabel* phone_;
    QLabel* phoneIcon_;
    ElidedLabel* address_;
    QLabel* addressIcon_;
    ElidedLabel* items_;
    QLabel* moreItems_;
    QWidget* badges_;
    FlowLayout* badgeRow_;
    ElidedLabel* agent_;
    QPushButton* navigate_;
    SlideAction* slide_;
};

} // namespace dovrenta

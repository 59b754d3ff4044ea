#pragma once

#include "core/localization/app_translations.h"
#include "features/pos/application/pos_panel_rules.h"

#include <QFrame>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class ElidedLabel;
class PosCartChip;

// What the cart's line controls do with a line, by its local id.
struct PosCartLineActions {
    std::function<void(const QString&)> increment;
    std::function<void(const QString&)> decrementOrRemove;
    std::function<void(const QString&)> toggleNotes;
    std::function<void(const QString&, qint64)> setDivisions;
    std::function<void(const QString&, const QString&)> setNotes;
};

// Minus (a delete icon at quantity 1), the quantity, plus.
class PosQuantityStepper : public QFrame {
    Q_OBJECT

public:
    explicit PosQuantityStepper(QWidget* parent = nullptr);

    void setQuantity(qint64 quantity, bool enabled);
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    // The minus button removes the line.
    bool removes() const { return removes_; }

Q_SIGNALS:
    void decrement();
    void increment();

private:
    QToolButton* minus_;
    QLabel* quantity_;
    QToolButton* plus_;
    bool removes_ = false;
};

// One cart line: its portion and kitchen, the seat badge, the divide field
// or chip, the unit price, the stepper, the remarks toggle, the line total
// and the remarks editor. The divide and remarks fields keep what the user
// typed while the line lives; a redraw changes only what the line shows.
class PosCartLineWidget : public QWidget {
    Q_OBJECT

public:
    PosCartLineWidget(const PosCartItem& line, const PosCartLineActions& actions, QWidget* parent = nullptr);

    // Shows `line`; nothing is drawn again while the line and its rules stay the same.
    void render(const PosCartItem& line, const PosCartLineRules& rules);
    void retranslate(const AppTranslations& texts);

    QLineEdit* divideField() const { return divide_; }
    QPlainTextEdit* remarksEditor() const { return remarks_; }
    QToolButton* remarksToggle() const { return remarksToggle_; }
    PosQuantityStepper* stepper() const { return stepper_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void draw();
    // The colours of the theme in force: the remarks toggle's tone and the notes dot.
    void drawTones();
    void limitRemarks();

    QString localId_;
    const PosCartLineActions& actions_;
    QLabel* displayName_;
    QLabel* kitchen_;
    QWidget* kitchenRow_;
    PosCartChip* seats_;
    QLineEdit* divide_;
    PosCartChip* divideChip_;
    QLabel* eachPrice_;
    PosQuantityStepper* stepper_;
    QToolButton* remarksToggle_;
    QLabel* lineTotal_;
    QWidget* remarksBox_;
    QLabel* remarksCaption_;
    QLabel* remarksDot_;
    QLabel* remarksCounter_;
    QPlainTextEdit* remarks_;
    AppTranslations texts_;
    PosCartItem line_;
    PosCartLineRules rules_;
    bool drawn_ = false;
    bool tonal_ = false;
};

// The lines of one name in an outlined box, under the name and the group's total.
class PosCartGroupCard : public QFrame {
    Q_OBJECT

public:
    explicit PosCartGroupCard(QWidget* parent = nullptr);

    // Shows `group` with the given line widgets, in order (they become this card's).
    void render(
        const CartItemGroup& group, const QList<PosCartLineWidget*>& lines, const AppTranslations& texts);

private:
    ElidedLabel* name_;
    QLabel* total_;
    QVBoxLayout* lines_;
    QList<QWidget*> shown_;
};

} // namespace dovrenta

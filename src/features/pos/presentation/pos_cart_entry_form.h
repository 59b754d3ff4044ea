#pragma once

#include "core/localization/app_translations.h"

#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class ElidedLabel;
class PosController;
struct PosEntryForm;
struct PosScreenView;
struct PosState;

// The cart's entry form: item, portion, price, quantity, divide count and
// seats, and the add button. Two rows from 620 px of width, one column below.
// The keyboard path: Enter (or Space) on the empty item field opens the item
// picker, the pick moves on to the quantity, and Enter there (or on the item
// field once it names an item) adds the line and goes back to the item.
class PosCartEntryForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideFromWidth = 620;

    explicit PosCartEntryForm(PosController& controller, QWidget* parent = nullptr);

    void render(const PosState& state, const PosScreenView& view, const AppTranslations& texts);
    bool isWide() const { return wide_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // How the portion field looks: its text's tone and its end icon.
    struct PortionLook {
        bool chosen = false;
        bool open = false;

        bool operator==(const PortionLook&) const = default;
    };

    void arrange(bool wide);
    void drawPortionLook();
    // Hands a typed field to the controller's entry.
    void edit(QString PosEntryForm::*field, const QString& text);
    void openItemPicker();
    void openPortionPicker();
    void add();
    void focusQuantity();

    PosController& controller_;
    bool wide_ = false;
    bool hasCatalogue_ = false;
    std::optional<PortionLook> portionLook_;
    AppTranslations texts_;
    QLineEdit* item_;
    QAction* search_;
    QPushButton* portion_;
    ElidedLabel* portionText_;
    QLabel* portionIcon_;
    QLineEdit* price_;
    QLineEdit* quantity_;
    QLineEdit* divide_;
    QLineEdit* seats_;
    QPushButton* add_;
    QLabel* itemCaption_;
    QLabel* portionCaption_;
    QLabel* priceCaption_;
    QLabel* quantityCaption_;
    QLabel* divideCaption_;
    QLabel* seatsCaption_;
    QWidget* itemBox_;
    QWidget* portionBox_;
    QWidget* priceBox_;
    QWidget* quantityBox_;
    QWidget* divideBox_;
    QWidget* seatsBox_;
};

} // namespace dovrenta

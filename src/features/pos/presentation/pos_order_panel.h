#pragma once

#include "core/localization/app_translations.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_screen_view.h"
#include "shared/widgets/surface_card.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace dovrenta {

class AppTranslations;
class BoxButton;
class ElidedLabel;
class FlowLayout;
class SegmentedChoice;
class ThemedIcon;

// The POS's order setup: the customer, the order mode and, by mode, the area
// and table with the table-lock banners or the delivery location. It shows
// the controller's state and calls its operations.
class PosOrderPanel : public SurfaceCard {
    Q_OBJECT

public:
    // The width of the panel's content from which area and table stand side by side.
    static constexpr int sideBySideWidth = 520;

    explicit PosOrderPanel(PosController& controller, QWidget* parent = nullptr);

    void render(const PosState& state, const PosScreenView& view);
    void retranslate(const AppTranslations& texts);
    // The chip of the order's mode, else the first that can be chosen, or null.
    QWidget* modeField() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* customerCard();
    // The colours of the theme in force that the stylesheet cannot name.
    void paintThemeColours();
    QWidget* tableFields();
    QWidget* deliveryTile();
    void renderCustomer(const PosState& state, const PosScreenView& view);
    void renderModes(const PosState& state);
    void renderTableFields(const PosState& state, const PosScreenView& view);
    void renderDelivery(const PosState& state, const PosScreenView& view);

    PosController& controller_;
    AppTranslations texts_;
    // What the last drawing showed, drawn again in a new language.
    std::optional<std::pair<PosState, PosScreenView>> shown_;
    QLabel* customerTitle_;
    QLabel* customerSubtitle_;
    QWidget* customerCard_;
    QStackedWidget* customer_;
    BoxButton* selectCustomer_;
    ElidedLabel* selectCustomerText_;
    QToolButton* addCustomer_;
    ElidedLabel* customerName_;
    ElidedLabel* customerMobile_;
    QPushButton* changeCustomer_;
    QToolButton* clearCustomer_;
    QLabel* modeTitle_;
    QLabel* modeSubtitle_;
    SegmentedChoice* modes_;
    // Under the modes while Takeaway and Delivery wait for a customer.
    QLabel* modeHint_;
    QWidget* eatIn_;
    QLabel* lockBanner_;
    QLabel* syncBanner_;
    QFrame* lockBannerBox_;
    QFrame* syncBannerBox_;
    QBoxLayout* fieldsRow_;
    BoxButton* areaField_;
    QLabel* areaCaption_;
    ElidedLabel* areaValue_;
    QLabel* areaFloor_;
    BoxButton* tableField_;
    QLabel* tableCaption_;
    ElidedLabel* tableValue_;
    BoxButton* delivery_;
    ThemedIcon* deliveryIcon_;
    ElidedLabel* deliveryTitle_;
    QLabel* deliveryAddress_;
    QWidget* deliveryChips_;
    FlowLayout* deliveryChipRow_;
    QLabel* deliveryAction_;
    QString selectFirstTip_;
};

// The collapsible order details: the order source and the order notes.
class PosOrderDetailsCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit PosOrderDetailsCard(PosController& controller, QWidget* parent = nullptr);

    void render(const PosState& state, const PosScreenView& view);
    void retranslate(const AppTranslations& texts);

    bool isExpanded() const;
    QPlainTextEdit* notesField() const { return notes_; }

private:
    PosController& controller_;
    QToolButton* toggle_;
    QWidget* body_;
    SegmentedChoice* sources_;
    QLabel* notesCaption_;
    QPlainTextEdit* notes_;
};

} // namespace dovrenta

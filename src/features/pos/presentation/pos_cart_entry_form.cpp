#include "features/pos/presentation/pos_cart_entry_form.h"

#include "core/localization/money_text.h"
#include "core/state/run_action.h"
#include "features/pos/application/pos_controller.h"
#include "features/pos/application/pos_panel_rules.h"
#include "features/pos/application/pos_screen_view.h"
#include "features/pos/presentation/seat_numbers_validator.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/form_rows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

QLineEdit* entryField(const char* name = nullptr)
{
    auto* field = new QLineEdit;
    if (name) {
        field->setObjectName(QString::fromLatin1(name));
    }
    return field;
}

void showText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        field->setText(text);
    }
}

// Fixes a box to `width`, or lets its row decide when `width` is 0.
void fixWidth(QWidget* box, int width)
{
    if (width > 0) {
        box->setFixedWidth(width);
    } else {
        box->setMinimumWidth(0);
        box->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

QHBoxLayout* rowOf(std::initializer_list<std::pair<QWidget*, int>> parts)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const auto& [widget, stretch] : parts) {
        row->addWidget(widget, stretch, Qt::AlignBottom);
    }
    return row;
}

} // namespace

PosCartEntryForm::PosCartEntryForm(PosController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , texts_(QStringLiteral("en"))
    , item_(entryField("posItemField"))
    , search_(item_->addAction(
          AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition))
    , portion_(new QPushButton)
    , portionText_(new ElidedLabel)
    , portionIcon_(new QLabel)
    , price_(entryField("posPriceField"))
    , quantity_(entryField("posQuantityField"))
    , divide_(entryField("posDivideField"))
    , seats_(entryField("posSeatsField"))
    , add_(new QPushButton)
    , itemCaption_(fieldLabel())
    , portionCaption_(fieldLabel())
    , priceCaption_(fieldLabel())
    , quantityCaption_(fieldLabel())
    , divideCaption_(fieldLabel())
    , seatsCaption_(fieldLabel())
    , itemBox_(labeledField(itemCaption_, item_))
    , portionBox_(labeledField(portionCaption_, portion_))
    , priceBox_(labeledField(priceCaption_, price_))
    , quantityBox_(labeledField(quantityCaption_, quantity_))
    , divideBox_(labeledField(divideCaption_, divide_))
    , seatsBox_(labeledField(seatsCaption_, seats_))
{
    item_->setReadOnly(true);
    item_->setCursor(Qt::PointingHandCursor);
    item_->installEventFilter(this);
    search_->setObjectName(QStringLiteral("posItemSearch"));
    connect(search_, &QAction::triggered, this, &PosCartEntryForm::openItemPicker);

    portion_->setObjectName(QStringLiteral("pos-portion-field"));
    portion_->setMinimumHeight(item_->sizeHint().height());
    portionText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    portionIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* portionRow = new QHBoxLayout(portion_);
    portionRow->setContentsMargins(14, 0, 12, 0);
    portionRow->addWidget(portionText_, 1);
    portionRow->addWidget(portionIcon_);
    connect(portion_, &QPushButton::clicked, this, &PosCartEntryForm::openPortionPicker);

    for (QLineEdit* number : { price_, quantity_ }) {
        number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    divide_->setInputMethodHints(Qt::ImhDigitsOnly);
    divide_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), divide_));
    seats_->setValidator(new SeatNumbersValidator(seats_));
    connect(price_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit(&PosEntryForm::price, text); });
    connect(quantity_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit(&PosEntryForm::quantity, text); });
    connect(divide_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit(&PosEntryForm::divisions, text); });
    connect(seats_, &QLineEdit::textEdited, this,
        [this](const QString& text) { edit(&PosEntryForm::seats, text); });
    connect(quantity_, &QLineEdit::returnPressed, this, &PosCartEntryForm::add);

    add_->setObjectName(QStringLiteral("posAddItemButton"));
    add_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onPrimary));
    setButtonStyle(add_, ButtonStyle::filled);
    connect(add_, &QPushButton::clicked, this, &PosCartEntryForm::add);

    arrange(false);
    setTabOrder(item_, portion_);
    setTabOrder(portion_, price_);
    setTabOrder(price_, quantity_);
    setTabOrder(quantity_, divide_);
    setTabOrder(divide_, seats_);
    setTabOrder(seats_, add_);
}

void PosCartEntryForm::render(const PosState& state, const PosScreenView& view, const AppTranslations& texts)
{
    texts_ = texts;
    itemCaption_->setText(texts.t("pos.item.name", "Item"));
    portionCaption_->setText(texts.t("pos.item.portion", "Portion"));
    priceCaption_->setText(texts.t("pos.item.price", "Price"));
    quantityCaption_->setText(texts.t("pos.item.qty", "Qty"));
    divideCaption_->setText(texts.t("pos.item.divide", "Divide"));
    seatsCaption_->setText(texts.t("pos.item.seats", "Seats"));
    divide_->setPlaceholderText(texts.t("pos.item.divide.hint", "2"));
    seats_->setPlaceholderText(texts.t("pos.item.seats.hint", "1,2"));
    add_->setText(wide_ ? texts.t("common.add", "Add") : texts.t("pos.item.add", "Add item"));

    const PosEntryForm& entry = state.entry;
    showText(item_, entry.itemName);
    setFontForText(item_, entry.itemName);
    showText(price_, entry.price);
    showText(quantity_, entry.quantity);
    showText(divide_, entry.divisions);
    showText(seats_, entry.seats);

    const bool open = !view.entryLocked;
    hasCatalogue_ = !view.catalogueItems.isEmpty();
    search_->setVisible(hasCatalogue_);
    for (QWidget* control : std::initializer_list<QWidget*> { item_, price_, quantity_, seats_, add_ }) {
        control->setEnabled(open);
    }
    divide_->setEnabled(!view.lockedByOther);

    const PosPortionField portion = portionField(entry, view.entryLocked);
    portion_->setEnabled(portion.enabled);
    portionText_->setText(portion.selected
            ? portion.selected->name + u" - " + catalogPriceText(texts, portion.selected->price)
            : texts.t(portion.hintKey, portion.hintEnglish));
    portion_->setAccessibleName(portionCaption_->text() + u": " + portionText_->text());
    const PortionLook look { .chosen = portion.selected.has_value(), .open = portion.enabled };
    if (look != portionLook_) {
        portionLook_ = look;
        drawPortionLook();
    }
}

void PosCartEntryForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        drawPortionLook();
    }
}

void PosCartEntryForm::drawPortionLook()
{
    const PortionLook look = portionLook_.value_or(PortionLook {});
    setTextStyle(portionText_, TextStyle::bodyLarge, look.chosen ? TextTone::normal : TextTone::variant);
    const ThemeColors& colors = ThemeColors::of(this);
    if (look.open) {
        portionIcon_->setPixmap(
            AppIcons::pixmap(AppIcon::expandLess, colors.onSurfaceVariant, 20, devicePixelRatioF()));
    } else if (look.chosen) {
        portionIcon_->setPixmap(AppIcons::pixmap(AppIcon::check, colors.primary, 20, devicePixelRatioF()));
    } else {
        portionIcon_->clear();
    }
}

bool PosCartEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == item_ && item_->isEnabled()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openItemPicker();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_F4
                || (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier));
            if (enter && !item_->text().trimmed().isEmpty()) {
                add();
                return true;
            }
            if (enter || opens) {
                openItemPicker();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PosCartEntryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideFromWidth;
    if (wide != wide_) {
        arrange(wide);
        add_->setText(wide ? texts_.t("common.add", "Add") : texts_.t("pos.item.add", "Add item"));
    }
}

void PosCartEntryForm::arrange(bool wide)
{
    wide_ = wide;
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (wide) {
        fixWidth(priceBox_, 130);
        fixWidth(quantityBox_, 96);
        fixWidth(divideBox_, 140);
        fixWidth(seatsBox_, 140);
        // 132 wide, or wider where a translation of "Add" needs it.
        add_->setMinimumSize(132, 56);
        add_->setMaximumSize(QWIDGETSIZE_MAX, 56);
        column->addLayout(rowOf({ { itemBox_, 1 }, { priceBox_, 0 }, { quantityBox_, 0 }, { add_, 0 } }));
        column->addLayout(rowOf({ { portionBox_, 1 }, { divideBox_, 0 }, { seatsBox_, 0 } }));
    } else {
        for (QWidget* box : { priceBox_, quantityBox_, divideBox_, seatsBox_ }) {
            fixWidth(box, 0);
        }
        add_->setMinimumSize(0, 0);
        add_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        column->addWidget(itemBox_);
        column->addLayout(rowOf({ { priceBox_, 1 }, { quantityBox_, 1 } }));
        column->addWidget(portionBox_);
        column->addLayout(rowOf({ { divideBox_, 1 }, { seatsBox_, 1 } }));
        column->addWidget(add_);
    }
}

void PosCartEntryForm::edit(QString PosEntryForm::*field, const QString& text)
{
    PosEntryForm entry = controller_.state().entry;
    entry.*field = text;
    controller_.setEntry(entry);
}

void PosCartEntryForm::openItemPicker()
{
    if (!item_->isEnabled() || !hasCatalogue_) {
        return;
    }
    runAction(
        this, controller_.openItemPicker(),
        [this] {
            if (controller_.state().entry.catalogItem) {
                focusQuantity();
            }
        },
        logFailure("Picking an item"));
}

void PosCartEntryForm::openPortionPicker()
{
    runAction(
        this, controller_.openPortionPicker(),
        [this](bool chosen) {
            if (chosen) {
                focusQuantity();
            }
        },
        logFailure("Picking a portion"));
}

void PosCartEntryForm::add()
{
    if (!add_->isEnabled()) {
        return;
    }
    const qsizetype lines = controller_.state().cart.size();
    controller_.addItem();
    if (controller_.state().cart.size() > lines) {
        item_->setFocus(Qt::OtherFocusReason);
    }
}

void PosCartEntryForm::focusQuantity()
{
    quantity_->setFocus(Qt::OtherFocusReason);
    quantity_->selectAll();
}

} // namespace dovrenta

#include "moc_pos_cart_entry_form.cpp"

#include "features/pos/presentation/pos_order_panel.h"

#include "core/localization/wire_value_text.h"
#include "core/utils/detached.h"
#include "features/pos/presentation/pos_picker_texts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/box_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/themed_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace dovrenta {

namespace {

constexpr int iconPixels = 20;

struct ModeChoice {
    PosOrderType type;
    const char* value;
};

// The order modes in the order they are offered.
constexpr std::array<ModeChoice, 3> modeChoices { { { PosOrderType::eatIn, "eat_in" },
    { PosOrderType::takeaway, "takeaway" }, { PosOrderType::delivery, "delivery" } } };

struct SourceChoice {
    OrderSource source;
    const char* value;
    AppIcon icon;
};

constexpr std::array<SourceChoice, 3> sourceChoices {
    { { OrderSource::phoneCall, "phone_call", AppIcon::phone },
        { OrderSource::whatsapp, "whatsapp", AppIcon::message },
        { OrderSource::otherPlatform, "other_platform", AppIcon::pointOfSale } }
};

QLabel* lineLabel(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    return label;
}

ElidedLabel* elidedLabel(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new ElidedLabel;
    setTextStyle(label, style, tone);
    return label;
}

// An icon in a colour role of the theme in force: it follows a switch
// between light and dark.
QWidget* roleIcon(AppIcon icon, QColor ThemeColors::*role)
{
    return new ThemedIcon(icon, iconPixels, role);
}

QToolButton* iconButton(AppIcon icon, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSurfaceVariant));
    button->setIconSize({ iconPixels, iconPixels });
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void setTip(QWidget* widget, const QString& tip)
{
    widget->setToolTip(plainToolTip(tip));
    widget->setAccessibleName(tip);
}

// A full-width strip with an icon and a bold text; paintBanner colours it.
QFrame* banner(QLabel* text)
{
    auto* box = new QFrame;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setFixedSize(iconPixels, iconPixels);
    icon->setTextFormat(Qt::PlainText);
    row->addWidget(icon, 0, Qt::AlignTop);
    setTextStyle(text, TextStyle::titleSmall);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

void paintBanner(QFrame* box, AppIcon icon, const QColor& fill, const QColor& border, const QColor& ink)
{
    box->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                      "QLabel { border: none; background: transparent; color: %3; }")
                           .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), ink.name()));
    box->findChild<QLabel*>()->setPixmap(AppIcons::pixmap(icon, ink, iconPixels, box->devicePixelRatioF()));
}

QString optionalText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// The order's setup (customer, mode, area, table, location) stays open while
// the cart is locked by another device's hold on the table, so that the cart
// can move to another table; a bill under review or a running operation closes it.
bool setupLocked(const PosState& state)
{
    return state.isReadOnly() || state.busy;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// ---- Order panel ----

PosOrderPanel::PosOrderPanel(PosController& controller, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , controller_(controller)
    , texts_(QStringLiteral("en"))
    , customerTitle_(lineLabel(TextStyle::titleMedium))
    , customerSubtitle_(lineLabel(TextStyle::bodySmall, TextTone::variant))
    , modeTitle_(lineLabel(TextStyle::titleMedium))
    , modeSubtitle_(lineLabel(TextStyle::bodySmall, TextTone::variant))
    , modes_(new SegmentedChoice)
    , modeHint_(lineLabel(TextStyle::bodySmall, TextTone::variant))
{
    setObjectName(QStringLiteral("posOrderPanel"));
    customerSubtitle_->setWordWrap(true);
    modeSubtitle_->setWordWrap(true);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(10);
    column->addWidget(customerTitle_);
    column->addWidget(customerSubtitle_);
    column->addWidget(customerCard());
    column->addSpacing(6);
    column->addWidget(modeTitle_);
    column->addWidget(modeSubtitle_);
    modes_->setObjectName(QStringLiteral("posOrderModes"));
    for (const ModeChoice& mode : modeChoices) {
        QAbstractButton* segment = modes_->addChoice(QString::fromLatin1(mode.value));
        segment->setMinimumSize(48, 40);
    }
    connect(modes_, &SegmentedChoice::valueChanged, this, [this](const QString& value) {
        for (const ModeChoice& mode : modeChoices) {
            if (value == QLatin1String(mode.value)) {
                controller_.setOrderType(mode.type);
            }
        }
    });
    column->addWidget(modes_);
    modeHint_->setObjectName(QStringLiteral("posOrderModesHint"));
    modeHint_->setWordWrap(true);
    column->addWidget(modeHint_);
    eatIn_ = tableFields();
    column->addWidget(eatIn_);
    column->addWidget(deliveryTile());
    paintThemeColours();
}

QWidget* PosOrderPanel::modeField() const
{
    QAbstractButton* chosen = modes_->choice(modes_->value());
    if (chosen && chosen->isEnabled()) {
        return chosen;
    }
    for (const ModeChoice& mode : modeChoices) {
        if (QAbstractButton* chip = modes_->choice(QString::fromLatin1(mode.value)); chip->isEnabled()) {
            return chip;
        }
    }
    return nullptr;
}

QWidget* PosOrderPanel::customerCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("posCustomerCard"));
    customerCard_ = card;
    auto* cardRow = new QVBoxLayout(card);
    cardRow->setContentsMargins(10, 10, 10, 10);
    customer_ = new QStackedWidget;
    cardRow->addWidget(customer_);

    auto* empty = new QWidget;
    auto* emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    // A box rather than a push button, so that a long translation is cut with an ellipsis.
    selectCustomer_ = new BoxButton;
    selectCustomer_->setObjectName(QStringLiteral("posSelectCustomer"));
    selectCustomer_->addWidget(roleIcon(AppIcon::search, &ThemeColors::primary));
    selectCustomerText_ = elidedLabel(TextStyle::labelLarge, TextTone::primary);
    selectCustomer_->addWidget(selectCustomerText_, 1);
    addCustomer_ = iconButton(AppIcon::add, QStringLiteral("posAddCustomer"));
    emptyRow->addWidget(selectCustomer_, 1);
    emptyRow->addWidget(addCustomer_);
    customer_->addWidget(empty);

    auto* chosen = new QWidget;
    auto* chosenRow = new QHBoxLayout(chosen);
    chosenRow->setContentsMargins(0, 0, 0, 0);
    chosenRow->addWidget(roleIcon(AppIcon::person, &ThemeColors::primary));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    customerName_ = elidedLabel(TextStyle::titleSmall);
    customerName_->setObjectName(QStringLiteral("posCustomerName"));
    customerMobile_ = elidedLabel(TextStyle::bodySmall, TextTone::variant);
    names->addWidget(customerName_);
    names->addWidget(customerMobile_);
    chosenRow->addLayout(names, 1);
    changeCustomer_ = new QPushButton(AppIcons::icon(AppIcon::sync, &ThemeColors::primary), QString());
    changeCustomer_->setObjectName(QStringLiteral("posChangeCustomer"));
    setButtonStyle(changeCustomer_, ButtonStyle::text);
    clearCustomer_ = iconButton(AppIcon::close, QStringLiteral("posClearCustomer"));
    chosenRow->addWidget(changeCustomer_);
    chosenRow->addWidget(clearCustomer_);
    customer_->addWidget(chosen);

    const auto pickCustomer = [this] { detached(controller_.openCustomerPicker(), "Choosing a customer"); };
    connect(selectCustomer_, &BoxButton::clicked, this, pickCustomer);
    connect(changeCustomer_, &QPushButton::clicked, this, pickCustomer);
    connect(addCustomer_, &QToolButton::clicked, this,
        [this] { detached(controller_.openAddCustomerSheet(), "Adding a customer"); });
    connect(
        clearCustomer_, &QToolButton::clicked, this, [this] { controller_.selectCustomer(std::nullopt); });
    return card;
}

QWidget* PosOrderPanel::tableFields()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    lockBanner_ = new QLabel;
    lockBanner_->setObjectName(QStringLiteral("posTableLockText"));
    lockBannerBox_ = banner(lockBanner_);
    lockBannerBox_->setObjectName(QStringLiteral("posTableLockBanner"));
    syncBanner_ = new QLabel;
    syncBanner_->setTextFormat(Qt::PlainText);
    syncBannerBox_ = banner(syncBanner_);
    syncBannerBox_->setObjectName(QStringLiteral("posTableSyncBanner"));
    column->addWidget(lockBannerBox_);
    column->addWidget(syncBannerBox_);

    // A picker field: the floating label over the value (and an optional second line), with an
    // icon and a down arrow.
    const auto field = [](const QString& objectName, AppIcon icon, QLabel* caption, ElidedLabel* value,
                           QLabel* secondLine) {
        auto* box = new BoxButton;
        box->setObjectName(objectName);
        // Side by side, both fields take the height of the taller one.
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        box->addWidget(roleIcon(icon, &ThemeColors::onSurfaceVariant));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(caption);
        lines->addWidget(value);
        if (secondLine) {
            lines->addWidget(secondLine);
        }
        box->addLayout(lines, 1);
        box->addWidget(roleIcon(AppIcon::expandMore, &ThemeColors::onSurfaceVariant));
        return box;
    };
    areaValue_ = elidedLabel(TextStyle::titleSmall);
    areaValue_->setObjectName(QStringLiteral("posAreaValue"));
    areaFloor_ = lineLabel(TextStyle::bodySmall, TextTone::variant);
    areaFloor_->setObjectName(QStringLiteral("posAreaFloor"));
    areaCaption_ = lineLabel(TextStyle::bodySmall, TextTone::variant);
    areaField_
        = field(QStringLiteral("posAreaField"), AppIcon::dashboard, areaCaption_, areaValue_, areaFloor_);
    tableValue_ = elidedLabel(TextStyle::titleSmall);
    tableValue_->setObjectName(QStringLiteral("posTableValue"));
    tableCaption_ = lineLabel(TextStyle::bodySmall, TextTone::variant);
    tableField_ = field(
        QStringLiteral("posTableField"), AppIcon::tableRestaurant, tableCaption_, tableValue_, nullptr);
    connect(areaField_, &BoxButton::clicked, this, [this] {
        if (shown_) {
            detached(controller_.openAreaPicker(shown_->second.bootstrap.areas), "Choosing an area");
        }
    });
    connect(tableField_, &BoxButton::clicked, this, [this] {
        if (shown_) {
            const std::optional<DiningArea>& area = shown_->first.area;
            detached(controller_.openTablePicker(
                         shown_->second.bootstrap.areas, area ? std::optional(area->id) : std::nullopt),
                "Choosing a table");
        }
    });
    fieldsRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
    fieldsRow_->setSpacing(10);
    fieldsRow_->addWidget(areaField_, 1);
    fieldsRow_->addWidget(tableField_, 1);
    column->addLayout(fieldsRow_);
    return section;
}

QWidget* PosOrderPanel::deliveryTile()
{
    delivery_ = new BoxButton;
    delivery_->setObjectName(QStringLiteral("posDeliveryTile"));
    deliveryIcon_ = new ThemedIcon(AppIcon::location, iconPixels, &ThemeColors::primary);
    delivery_->addWidget(deliveryIcon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    deliveryTitle_ = elidedLabel(TextStyle::titleSmall);
    deliveryTitle_->setObjectName(QStringLiteral("posDeliveryTitle"));
    deliveryAddress_ = lineLabel(TextStyle::bodySmall, TextTone::variant);
    deliveryAddress_->setObjectName(QStringLiteral("posDeliveryAddress"));
    deliveryAddress_->setWordWrap(true);
    deliveryChips_ = new QWidget;
    deliveryChipRow_ = new FlowLayout(deliveryChips_, 6);
    texts->addWidget(deliveryTitle_);
    texts->addWidget(deliveryAddress_);
    texts->addWidget(deliveryChips_);
    delivery_->addLayout(texts, 1);
    deliveryAction_ = lineLabel(TextStyle::labelLarge);
    deliveryAction_->setObjectName(QStringLiteral("posDeliveryAction"));
    delivery_->addWidget(deliveryAction_);
    connect(delivery_, &BoxButton::clicked, this, [this] {
        if (shown_) {
            detached(controller_.openDeliveryLocationSheet(shown_->second.customerLocations),
                "Choosing a delivery location");
        }
    });
    return delivery_;
}

void PosOrderPanel::paintThemeColours()
{
    const ThemeColors& colors = ThemeColors::of(this);
    customerCard_->setStyleSheet(
        QStringLiteral("QFrame#posCustomerCard { border: 1px solid %1; border-radius: 14px; }")
            .arg(colors.outlineVariant.name()));
    QColor faintError = colors.error;
    faintError.setAlphaF(0.35);
    paintBanner(lockBannerBox_, AppIcon::lock, colors.errorContainer, faintError, colors.onErrorContainer);
    paintBanner(syncBannerBox_, AppIcon::syncProblem, colors.tertiaryContainer, colors.tertiaryContainer,
        colors.onTertiaryContainer);
}

void PosOrderPanel::changeEvent(QEvent* event)
{
    SurfaceCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        paintThemeColours();
    }
}

void PosOrderPanel::resizeEvent(QResizeEvent* event)
{
    SurfaceCard::resizeEvent(event);
    const int content = contentsRect().width() - contentLayout()->contentsMargins().left()
        - contentLayout()->contentsMargins().right();
    fieldsRow_->setDirection(content >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void PosOrderPanel::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    customerTitle_->setText(texts.t("pos.customer.title", "Customer"));
    customerSubtitle_->setText(
        texts.t("pos.customer.subtitle", "Select existing customer or add a new profile"));
    selectCustomerText_->setText(texts.t("customers.select", "Select Customer"));
    selectCustomer_->setAccessibleName(selectCustomerText_->text());
    setTip(addCustomer_, texts.t("customers.add", "Add customer"));
    changeCustomer_->setText(texts.t("common.change", "Change"));
    setTip(clearCustomer_, texts.t("customers.clear", "Clear customer"));
    modeTitle_->setText(texts.t("pos.order_mode.title", "Order mode"));
    modeSubtitle_->setText(texts.t("pos.order_mode.subtitle", "Choose how this bill should be handled"));
    selectFirstTip_ = texts.t("pos.customer.select_first", "Select a customer first.");
    modeHint_->setText(texts.t("pos.error.customer_required", "Select a customer for takeaway or delivery."));
    areaCaption_->setText(texts.t("pos.area", "Area"));
    areaField_->setAccessibleName(areaCaption_->text());
    tableCaption_->setText(texts.t("pos.table", "Table"));
    tableField_->setAccessibleName(tableCaption_->text());
    syncBanner_->setText(texts.t("pos.table_lock.sync_pending",
        "Table lock sync pending. You can continue, but confirm before sending KOT."));
    if (shown_) {
        // A copy: render replaces what shown_ holds.
        const auto shown = *shown_;
        render(shown.first, shown.second);
    }
}

void PosOrderPanel::render(const PosState& state, const PosScreenView& view)
{
    shown_.emplace(state, view);
    renderCustomer(state, view);
    renderModes(state);
    renderTableFields(state, view);
    renderDelivery(state, view);
}

void PosOrderPanel::renderCustomer(const PosState& state, const PosScreenView& view)
{
    customer_->setCurrentIndex(view.customer ? 1 : 0);
    if (view.customer) {
        showRecordText(customerName_, view.customer->name);
        customerMobile_->setText(view.customer->mobileNumber);
    }
    for (QWidget* control : { static_cast<QWidget*>(selectCustomer_), static_cast<QWidget*>(addCustomer_),
             static_cast<QWidget*>(changeCustomer_), static_cast<QWidget*>(clearCustomer_) }) {
        control->setEnabled(!setupLocked(state));
    }
}

void PosOrderPanel::renderModes(const PosState& state)
{
    QString chosen;
    bool waitForCustomer = false;
    for (const ModeChoice& mode : modeChoices) {
        const bool isChosen = state.orderType == mode.type;
        chosen = isChosen ? QString::fromLatin1(mode.value) : chosen;
        QAbstractButton* segment = modes_->choice(QString::fromLatin1(mode.value));
        const bool enabled = isChosen || mode.type == PosOrderType::eatIn || state.customer.has_value();
        segment->setEnabled(enabled);
        segment->setText(posOrderModeText(texts_, mode.type));
        segment->setToolTip(plainToolTip(enabled ? segment->text() : selectFirstTip_));
        waitForCustomer = waitForCustomer || !enabled;
    }
    modes_->setValue(chosen);
    modes_->setEnabled(!setupLocked(state));
    // Why the modes are greyed out, beside them rather than in a tooltip alone.
    modeHint_->setVisible(waitForCustomer && !setupLocked(state));
}

void PosOrderPanel::renderTableFields(const PosState& state, const PosScreenView& view)
{
    eatIn_->setVisible(state.orderType == PosOrderType::eatIn);
    const bool lockShown = view.lockedByOther && view.tableLock;
    lockBannerBox_->setVisible(lockShown);
    if (lockShown) {
        showRecordText(lockBanner_,
            tableLockText(texts_, view.tableLock->displayOwner(), "pos.table.taken_by",
                "This table is being taken by {name}."));
    }
    syncBannerBox_->setVisible(!lockShown && view.lockSyncPending);

    showRecordText(areaValue_, state.area ? state.area->name : texts_.t("pos.area.choose", "Select area"));
    areaFloor_->setVisible(state.area && state.area->floor);
    if (state.area && state.area->floor) {
        areaFloor_->setText(
            texts_.t("tables.floor", "Floor {floor}").replace(QStringLiteral("{floor}"), *state.area->floor));
    }
    areaField_->setEnabled(!setupLocked(state) && !view.bootstrap.areas.isEmpty());
    showRecordText(tableValue_,
        state.table ? state.table->name + u" - "
                + wireValueText(texts_, QStringLiteral("table.status"), state.table->status) + u" - "
                + texts_.plural("tables.seats_count", state.table->seatCount, "{count} seat", "{count} seats")
                    : texts_.t("pos.table.choose", "Select table"));
    tableField_->setEnabled(!setupLocked(state) && state.area && !state.area->tables.isEmpty());
}

void PosOrderPanel::renderDelivery(const PosState& state, const PosScreenView& view)
{
    delivery_->setVisible(state.orderType == PosOrderType::delivery);
    if (state.orderType != PosOrderType::delivery) {
        return;
    }
    const ThemeColors& colors = ThemeColors::of(this);
    const bool enabled = !setupLocked(state) && state.customer.has_value();
    delivery_->setEnabled(enabled);
    deliveryIcon_->setIcon(state.sharedLocation ? AppIcon::add : AppIcon::location);
    const std::optional<CustomerLocation>& saved = view.savedLocation;
    bool mapPoint = false;
    bool link = false;
    if (state.usesOneTimeLocation) {
        showRecordText(deliveryTitle_, texts_.t("orders.location.one_time", "One-time location"));
        showRecordText(deliveryAddress_, optionalText(state.oneTime.address));
        mapPoint = state.oneTime.latitude && state.oneTime.longitude;
        link = hasText(state.oneTime.mapLink);
    } else if (saved) {
        showRecordText(deliveryTitle_, saved->label);
        showRecordText(deliveryAddress_, saved->address);
        mapPoint = saved->latitude && saved->longitude;
        link = hasText(saved->googleMapsLink);
    } else {
        showRecordText(deliveryTitle_, texts_.t("pos.delivery_location.add", "Add delivery location"));
        showRecordText(deliveryAddress_,
            texts_.t("pos.delivery_location.select_or_add",
                "Select a saved location or add a one-time delivery address."));
    }
    while (QLayoutItem* item = deliveryChipRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto chip = [this, &colors](AppIcon icon, const QString& text) {
        QColor tint = colors.primaryContainer;
        tint.setAlphaF(0.6);
        auto* pill = new QFrame;
        pill->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 10px; }")
                                .arg(tint.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(8, 3, 10, 3);
        row->setSpacing(4);
        auto* glyph = new QLabel;
        glyph->setPixmap(AppIcons::pixmap(icon, colors.onPrimaryContainer, 14, devicePixelRatioF()));
        row->addWidget(glyph);
        QLabel* label = lineLabel(TextStyle::labelLarge);
        label->setStyleSheet(
            QStringLiteral("font-size: 11px; color: %1;").arg(colors.onPrimaryContainer.name()));
        label->setText(text);
        row->addWidget(label);
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        deliveryChipRow_->addWidget(pill);
    };
    if (mapPoint) {
        chip(AppIcon::location, texts_.t("pos.delivery_location.map_point", "Map point"));
    }
    if (link) {
        chip(AppIcon::openInNew, texts_.t("pos.delivery_location.link", "Link"));
    }
    deliveryChips_->setVisible(mapPoint || link);
    deliveryAction_->setText(state.usesOneTimeLocation || saved ? texts_.t("common.change", "Change")
                                                                : texts_.t("common.add", "Add"));
    setTextStyle(deliveryAction_, TextStyle::labelLarge, enabled ? TextTone::primary : TextTone::variant);
}

// ---- Order details ----

PosOrderDetailsCard::PosOrderDetailsCard(PosController& controller, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , controller_(controller)
    , toggle_(new QToolButton)
    , body_(new QWidget)
    , sources_(new SegmentedChoice)
    , notesCaption_(lineLabel(TextStyle::labelLarge))
    , notes_(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("posOrderDetails"));
    toggle_->setObjectName(QStringLiteral("posOrderDetailsToggle"));
    toggle_->setCheckable(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle_->setStyleSheet(
        QStringLiteral("QToolButton { font-weight: 700; font-size: 15px; text-align: left; }"));
    toggle_->setLayoutDirection(Qt::RightToLeft);
    contentLayout()->addWidget(toggle_);
    contentLayout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    for (const SourceChoice& source : sourceChoices) {
        sources_->addChoice(
            QString::fromLatin1(source.value), AppIcons::icon(source.icon, &ThemeColors::onSurfaceVariant));
    }
    column->addWidget(sources_);
    notesCaption_->setBuddy(notes_);
    column->addWidget(notesCaption_);
    notes_->setObjectName(QStringLiteral("posOrderNotes"));
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(2 * line + 24);
    notes_->setMaximumHeight(4 * line + 24);
    column->addWidget(notes_);
    body_->hide();
    const auto showExpanded = [this](bool expanded) {
        body_->setVisible(expanded);
        toggle_->setIcon(AppIcons::icon(
            expanded ? AppIcon::expandLess : AppIcon::expandMore, &ThemeColors::onSurfaceVariant));
    };
    showExpanded(false);
    connect(toggle_, &QToolButton::toggled, this, showExpanded);
    connect(sources_, &SegmentedChoice::valueChanged, this, [this](const QString& value) {
        for (const SourceChoice& source : sourceChoices) {
            if (value == QLatin1String(source.value)) {
                controller_.setOrderSource(source.source);
            }
        }
    });
    connect(
        notes_, &QPlainTextEdit::textChanged, this, [this] { controller_.setNotes(notes_->toPlainText()); });
}

bool PosOrderDetailsCard::isExpanded() const
{
    return toggle_->isChecked();
}

void PosOrderDetailsCard::retranslate(const AppTranslations& texts)
{
    toggle_->setText(texts.t("pos.order_details", "Order details"));
    sources_->choice(QStringLiteral("phone_call"))->setText(texts.t("orders.source.phone_call", "Phone"));
    sources_->choice(QStringLiteral("whatsapp"))->setText(QStringLiteral("WhatsApp"));
    sources_->choice(QStringLiteral("other_platform"))
        ->setText(texts.t("orders.source.other_platform", "Other"));
    notesCaption_->setText(texts.t("orders.notes", "Order notes"));
}

void PosOrderDetailsCard::render(const PosState& state, const PosScreenView& view)
{
    QString chosen;
    for (const SourceChoice& source : sourceChoices) {
        chosen = state.orderSource == source.source ? QString::fromLatin1(source.value) : chosen;
    }
    sources_->setValue(chosen);
    sources_->setEnabled(!view.lockedByOther);
    notes_->setEnabled(!view.lockedByOther);
    // The field edits the notes itself; only a change from elsewhere (a draft, an edited order) is written
    // back.
    if (notes_->toPlainText() != state.notes) {
        const QSignalBlocker quiet(notes_);
        notes_->setPlainText(state.notes);
    }
}

} // namespace dovrenta

#include "moc_pos_order_panel.cpp"

#include "features/pos/presentation/pos_cart_lines.h"

#include "core/localization/money_text.h"
#include "core/utils/money_format.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/themed_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int remarksLimit = 500;
constexpr int rowHeight = 36;

QToolButton* stepButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(36, 36);
    return button;
}

QString seatBadgeText(const AppTranslations& texts, const QList<qint64>& seats)
{
    if (seats.isEmpty()) {
        return texts.t("pos.item.no_seat", "No seat");
    }
    QStringList numbers;
    for (const qint64 seat : seats) {
        numbers.append(QString::number(seat));
    }
    return texts.t("pos.item.seat_badge", "Seat {seats}")
        .replace(QStringLiteral("{seats}"), numbers.join(u','));
}

} // namespace

// A compact outlined chip on a line's row: an icon and a short text.
class PosCartChip : public QFrame {
public:
    explicit PosCartChip(AppIcon icon)
        : text_(new QLabel)
    {
        setObjectName(QStringLiteral("posCartChip"));
        setStyleSheet(QStringLiteral(
            "QFrame#posCartChip { border: 1px solid palette(mid); border-radius: 14px; margin: 4px 0px; }"));
        setTextStyle(text_, TextStyle::bodySmall, TextTone::variant);
        text_->setTextFormat(Qt::PlainText);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 10, 0);
        row->setSpacing(4);
        row->addWidget(new ThemedIcon(icon, 14, &ThemeColors::onSurfaceVariant), 0, Qt::AlignVCenter);
        row->addWidget(text_, 0, Qt::AlignVCenter);
    }

    void setText(const QString& text) { text_->setText(text); }

private:
    QLabel* text_;
};

PosQuantityStepper::PosQuantityStepper(QWidget* parent)
    : QFrame(parent)
    , minus_(stepButton(QStringLiteral("posStepperMinus")))
    , quantity_(new QLabel)
    , plus_(stepButton(QStringLiteral("posStepperPlus")))
{
    setObjectName(QStringLiteral("posQuantityStepper"));
    setStyleSheet(
        QStringLiteral("QFrame#posQuantityStepper { border: 1px solid palette(mid); border-radius: 18px; }"));
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setMinimumWidth(32);
    setTextStyle(quantity_, TextStyle::labelLarge);
    plus_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onSurface));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    row->addWidget(minus_);
    row->addWidget(quantity_);
    row->addWidget(plus_);
    connect(minus_, &QToolButton::clicked, this, &PosQuantityStepper::decrement);
    connect(plus_, &QToolButton::clicked, this, &PosQuantityStepper::increment);
}

void PosQuantityStepper::setQuantity(qint64 quantity, bool enabled)
{
    const bool removes = quantity <= 1;
    if (removes != removes_ || minus_->icon().isNull()) {
        removes_ = removes;
        minus_->setIcon(removes ? AppIcons::icon(AppIcon::trash, &ThemeColors::error)
                                : AppIcons::icon(AppIcon::remove, &ThemeColors::onSurface));
    }
    quantity_->setText(QString::number(quantity));
    setEnabled(enabled);
}

PosCartLineWidget::PosCartLineWidget(
    const PosCartItem& line, const PosCartLineActions& actions, QWidget* parent)
    : QWidget(parent)
    , localId_(line.localId)
    , actions_(actions)
    , displayName_(new QLabel)
    , kitchen_(new QLabel)
    , seats_(new PosCartChip(AppIcon::seat))
    , divide_(new QLineEdit(QString::number(line.divisionCount)))
    , divideChip_(new PosCartChip(AppIcon::split))
    , eachPrice_(new QLabel)
    , stepper_(new PosQuantityStepper)
    , remarksToggle_(new QToolButton)
    , lineTotal_(new QLabel)
    , remarksBox_(new QWidget)
    , remarksCaption_(new QLabel)
    , remarksDot_(new QLabel)
    , remarksCounter_(new QLabel)
    , remarks_(new QPlainTextEdit(line.notes.value_or(QString())))
    , texts_(QStringLiteral("en"))
{
    setTextStyle(displayName_, TextStyle::titleSmall);
    setTextStyle(kitchen_, TextStyle::bodySmall, TextTone::variant);
    setTextStyle(eachPrice_, TextStyle::bodySmall, TextTone::variant);
    setTextStyle(lineTotal_, TextStyle::titleSmall);
    for (QLabel* label : { displayName_, kitchen_, eachPrice_, lineTotal_ }) {
        label->setTextFormat(Qt::PlainText);
    }

    divide_->setObjectName(QStringLiteral("posLineDivideField"));
    divide_->setFixedWidth(100);
    // Dense: the field sits on the line's row.
    divide_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 4px 10px; min-height: 0px; border-radius: 10px; }"
                       " QLineEdit:focus { padding: 3px 9px; }"));
    divide_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), divide_));
    divide_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(divide_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<qint64> count = typedDivisionCount(text)) {
            actions_.setDivisions(localId_, *count);
        }
    });

    connect(stepper_, &PosQuantityStepper::increment, this, [this] { actions_.increment(localId_); });
    connect(stepper_, &PosQuantityStepper::decrement, this, [this] { actions_.decrementOrRemove(localId_); });

    remarksToggle_->setObjectName(QStringLiteral("posRemarksToggle"));
    remarksToggle_->setAutoRaise(true);
    remarksToggle_->setFixedSize(36, 36);
    connect(remarksToggle_, &QToolButton::clicked, this, [this] { actions_.toggleNotes(localId_); });

    remarks_->setObjectName(QStringLiteral("posLineRemarks"));
    remarks_->setTabChangesFocus(true);
    const int lineHeight = remarks_->fontMetrics().lineSpacing();
    remarks_->setMinimumHeight(lineHeight * 2 + 16);
    remarks_->setMaximumHeight(lineHeight * 4 + 16);
    connect(remarks_, &QPlainTextEdit::textChanged, this, [this] {
        limitRemarks();
        actions_.setNotes(localId_, remarks_->toPlainText());
    });
    setTextStyle(remarksCaption_, TextStyle::bodySmall, TextTone::variant);
    setTextStyle(remarksCounter_, TextStyle::bodySmall, TextTone::variant);
    remarksCaption_->setBuddy(remarks_);
    remarksDot_->setFixedSize(8, 8);
    remarksDot_->setTextFormat(Qt::PlainText);
    remarksDot_->setObjectName(QStringLiteral("posRemarksDot"));

    // The row's parts wrap at narrow widths; one height keeps them centred on their row.
    auto* parts = new QWidget;
    auto* flow = new FlowLayout(parts, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : std::initializer_list<QWidget*> {
             seats_, divide_, divideChip_, eachPrice_, stepper_, remarksToggle_ }) {
        part->setFixedHeight(rowHeight);
        flow->addWidget(part);
    }
    eachPrice_->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(parts, 1);
    row->addWidget(lineTotal_, 0, Qt::AlignTop);
    lineTotal_->setFixedHeight(rowHeight);
    lineTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* remarksHead = new QHBoxLayout;
    remarksHead->addWidget(remarksCaption_);
    remarksHead->addStretch(1);
    remarksHead->addWidget(remarksCounter_);
    remarksHead->addWidget(remarksDot_);
    auto* remarksColumn = new QVBoxLayout(remarksBox_);
    remarksColumn->setContentsMargins(0, 0, 0, 0);
    remarksColumn->setSpacing(4);
    remarksColumn->addLayout(remarksHead);
    remarksColumn->addWidget(remarks_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    column->addWidget(displayName_);
    kitchenRow_ = new QWidget;
    auto* kitchenRow = new QHBoxLayout(kitchenRow_);
    kitchenRow->setContentsMargins(0, 0, 0, 0);
    kitchenRow->setSpacing(4);
    kitchenRow->addWidget(new ThemedIcon(AppIcon::kitchen, 14, &ThemeColors::onSurfaceVariant));
    kitchenRow->addWidget(kitchen_, 1);
    column->addWidget(kitchenRow_);
    column->addLayout(row);
    column->addWidget(remarksBox_);
    limitRemarks();
    drawTones();
}

void PosCartLineWidget::limitRemarks()
{
    const QString text = remarks_->toPlainText();
    if (text.size() > remarksLimit) {
        const QSignalBlocker quiet(remarks_);
        remarks_->setPlainText(text.left(remarksLimit));
        remarks_->moveCursor(QTextCursor::End);
    }
    remarksCounter_->setText(u"%1/%2"_qs.arg(remarks_->toPlainText().size()).arg(remarksLimit));
}

void PosCartLineWidget::render(const PosCartItem& line, const PosCartLineRules& rules)
{
    if (drawn_ && line == line_ && rules == rules_) {
        return;
    }
    line_ = line;
    rules_ = rules;
    drawn_ = true;
    draw();
}

void PosCartLineWidget::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    divide_->setPlaceholderText(texts.t("pos.item.divide.hint", "2"));
    divide_->setToolTip(plainToolTip(texts.t("pos.item.divide", "Divide")));
    divide_->setAccessibleName(divide_->toolTip());
    remarksCaption_->setText(texts.t("pos.remarks", "Remarks"));
    remarks_->setPlaceholderText(texts.t("pos.remarks.hint", "Cooking instructions, allergy warnings, etc."));
    remarks_->setAccessibleName(remarksCaption_->text());
    if (drawn_) {
        draw();
    }
}

void PosCartLineWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        drawTones();
    }
}

void PosCartLineWidget::draw()
{
    const PosCartItem& line = line_;
    const PosCartLineRules& rules = rules_;
    const QString displayName = line.displayName();
    displayName_->setVisible(displayName != line.name);
    showRecordText(displayName_, displayName);
    const QString kitchen = line.kitchenName.value_or(QString()).trimmed();
    kitchenRow_->setVisible(!kitchen.isEmpty());
    kitchen_->setText(kitchen);

    // The fields keep what is typed; a value changed elsewhere (a restored
    // draft, a loaded order) is shown instead.
    if (typedDivisionCount(divide_->text()).value_or(line.divisionCount) != line.divisionCount) {
        divide_->setText(QString::number(line.divisionCount));
    }
    const QString notes = line.notes.value_or(QString());
    const QString typed = remarks_->toPlainText();
    // A blank text clears the note.
    if (typed.trimmed().isEmpty() ? !notes.isEmpty() : typed != notes) {
        const QSignalBlocker quiet(remarks_);
        remarks_->setPlainText(notes);
        remarks_->moveCursor(QTextCursor::End);
        limitRemarks();
    }

    seats_->setText(seatBadgeText(texts_, line.seatNumbers));
    divide_->setVisible(rules.divideEditable);
    divideChip_->setVisible(!rules.divideEditable && line.divisionCount > 1);
    divideChip_->setText(texts_.t("pos.item.divide_count", "Divide {count}")
                             .replace(u"{count}"_qs, QString::number(line.divisionCount)));
    eachPrice_->setText(texts_.t("pos.item.each_price", "{amount} each")
                            .replace(u"{amount}"_qs, moneyText(texts_, line.unitPrice)));
    stepper_->setQuantity(line.quantity, rules.stepperEnabled);

    const bool hasNotes = !notes.trimmed().isEmpty();
    remarksToggle_->setToolTip(plainToolTip(hasNotes ? texts_.t("pos.remarks.edit", "Edit remarks")
                                                     : texts_.t("pos.remarks.add", "Add remarks")));
    remarksToggle_->setAccessibleName(remarksToggle_->toolTip());
    remarksToggle_->setEnabled(rules.remarksEnabled);
    lineTotal_->setText(paiseText(texts_, cartLineTotalPaise(line)));

    remarksBox_->setVisible(rules.showsRemarks);
    remarks_->setEnabled(rules.remarksEnabled && rules.remarksEditable);
    remarksDot_->setVisible(hasNotes);
    if (hasNotes != tonal_) {
        tonal_ = hasNotes;
        drawTones();
    }
}

void PosCartLineWidget::drawTones()
{
    const ThemeColors& colors = ThemeColors::of(this);
    remarksToggle_->setIcon(AppIcons::icon(tonal_ ? AppIcon::mailOpen : AppIcon::message,
        tonal_ ? &ThemeColors::onSecondaryContainer : &ThemeColors::onSurface));
    // Tonal while the line has remarks.
    const QColor tone = colors.secondaryContainer;
    remarksToggle_->setStyleSheet(tonal_ ? u"QToolButton { background: %1; border-radius: 18px; }"
                                           u" QToolButton:hover { background: %2; }"
                                           u" QToolButton:pressed { background: %3; }"_qs.arg(
                                               tone.name(), tone.darker(110).name(), tone.darker(125).name())
                                         : QString());
    remarksDot_->setStyleSheet(u"background: %1; border-radius: 4px;"_qs.arg(colors.primary.name()));
}

PosCartGroupCard::PosCartGroupCard(QWidget* parent)
    : QFrame(parent)
    , name_(new ElidedLabel)
    , total_(new QLabel)
    , lines_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("posCartGroup"));
    setStyleSheet(QStringLiteral(
        "QFrame#posCartGroup { border: 1px solid palette(mid); border-radius: 14px; }"
        " QFrame#posCartGroupDivider { border: none; border-top: 1px solid palette(midlight); }"));
    setTextStyle(name_, TextStyle::titleSmall);
    setTextStyle(total_, TextStyle::titleSmall);
    total_->setTextFormat(Qt::PlainText);
    auto* head = new QHBoxLayout;
    head->addWidget(name_, 1);
    head->addWidget(total_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 6);
    column->setSpacing(4);
    column->addLayout(head);
    column->addLayout(lines_);
}

void PosCartGroupCard::render(
    const CartItemGroup& group, const QList<PosCartLineWidget*>& lines, const AppTranslations& texts)
{
    showRecordText(name_, group.name);
    total_->setText(paiseText(texts, group.totalPaise()));
    QList<QWidget*> wanted;
    for (PosCartLineWidget* line : lines) {
        wanted.append(line);
    }
    if (wanted == shown_) {
        return;
    }
    // The lines are laid out again; the dividers between them are made anew.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget->objectName() == u"posCartGroupDivider") {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setObjectName(QStringLiteral("posCartGroupDivider"));
            divider->setFixedHeight(1);
            lines_->addWidget(divider);
        }
        lines_->addWidget(lines[i]);
    }
    shown_ = wanted;
}

} // namespace dovrenta

#include "moc_pos_cart_lines.cpp"

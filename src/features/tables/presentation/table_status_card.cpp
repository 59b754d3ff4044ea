/*
 * Builds the card of one table: icon, name, seats, status chip, a comment and, where actions are
 * offered, an edit button. The constructor derives all of it from one input, with a lock held by
 * another session overriding the table's own status in the chip and the comment. The edit button
 * only emits a signal; changing the status is left to whoever listens.
 */
#include "features/tables/presentation/table_status_card.h"

#include "features/pos/presentation/pos_picker_texts.h"
#include "features/tables/presentation/table_status_texts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/tinted_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int iconSquare = 42;

QLabel* statusIcon(const QColor& color)
{
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("tableStatusIcon"));
    icon->setFixedSize(iconSquare, iconSquare);
    icon->setAlignment(Qt::AlignCenter);
    // A 24 pixmap in the 42 square leaves 9 on each side for the tinted background.
    icon->setPixmap(AppIcons::pixmap(AppIcon::tableRestaurant, color, 24, icon->devicePixelRatioF()));
    QColor fill = color;
    fill.setAlphaF(0.16f);
    // The selector uses the object name set above, so the two must stay equal. HexArgb is needed
    // because the plain colour name would drop the 16 percent opacity.
    icon->setStyleSheet(QStringLiteral("#tableStatusIcon { background: %1; border-radius: 12px; }")
                            .arg(fill.name(QColor::HexArgb)));
    return icon;
}

} // namespace

TableStatusCard::TableStatusCard(const AppTranslations& texts, TableCardInput input, QWidget* parent)
    : CardButton(parent)
    , input_(std::move(input))
{
    setObjectName(QStringLiteral("tableStatusCard"));
    // The screen's columns decide the width; the content wraps or elides in it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Read from input_, since the parameter has been moved from by now. The reference stays valid
    // as long as the card does.
    const DiningTable& table = input_.table;
    const bool lockedByOther = isLockedByOther(input_.lock, input_.ownSessionId);
    actions_
        = offeredActions(table, input_.lock, input_.ownSessionId, input_.requireCleaning, input_.permissions);
    const ThemeColors& colors = ThemeColors::of(this);
    const QColor statusColor = tableStatusColor(table.status, colors);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(statusIcon(statusColor), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ElidedLabel(table.name);
    name->setObjectName(QStringLiteral("tableName"));
    setTextStyle(name, TextStyle::titleMedium);
    names->addWidget(name);
    auto* seats
        = new QLabel(texts.plural("tables.seats_count", table.seatCount, "{count} seat", "{count} seats"));
    setTextStyle(seats, TextStyle::bodySmall, TextTone::variant);
    names->addWidget(seats);
    heading->addLayout(names, 1);
    // The lock changes the chip's text and colour but not the icon, which keeps the colour of the
    // table's real status.
    const QString chipValue = lockedByOther ? QStringLiteral("locked") : table.status;
    chip_ = new TintedChip(statusValueLabel(texts, QStringLiteral("table.status"), chipValue),
        lockedByOther ? colors.error : statusColor, {});
    chip_->setObjectName(QStringLiteral("tableStatusChip"));
    heading->addWidget(chip_, 0, Qt::AlignTop);
    contentLayout()->addLayout(heading);

    QString comment;
    // The order sets the priority: another session's lock, then inactive, then the status. An
    // inactive table locked by someone else therefore shows the lock text. The lock is
    // dereferenced here, so isLockedByOther may be true only when there is one.
    if (lockedByOther) {
        comment = tableLockText(
            texts, input_.lock->displayOwner(), "tables.locked_by", "Order is being taken by {name}.");
    } else if (!table.isActive) {
        comment = texts.t("tables.inactive_hidden", "Inactive table hidden from POS billing.");
    } else {
        comment = tableStatusComment(texts, table.status);
    }
    comment_ = new QLabel;
    comment_->setObjectName(QStringLiteral("tableComment"));
    comment_->setWordWrap(true);
    setTextStyle(comment_, TextStyle::bodyMedium, TextTone::variant);
    showRecordText(comment_, comment);
    contentLayout()->addWidget(comment_);
    // Spare height goes between the comment and the button, which keeps the button at the bottom
    // of a card stretched taller than its content.
    contentLayout()->addStretch(1);

    // Without an offered action the button is not created at all, so code using edit_ has to allow
    // for a card without one.
    if (!actions_.isEmpty()) {
        edit_ = new QPushButton(texts.t("tables.edit_status", "Edit status"));
        edit_->setObjectName(QStringLiteral("editTableStatus"));
        setButtonStyle(edit_, ButtonStyle::outlined);
        edit_->setIcon(AppIcons::icon(AppIcon::edit, &ThemeColors::primary));
        edit_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(edit_, &QPushButton::clicked, this, &TableStatusCard::editStatusRequested);
        contentLayout()->addWidget(edit_, 0, Qt::AlignLeft);
    }
    // Labels would otherwise take the mouse events meant for the card, which is a button itself.
    // This runs after the content is complete, because labels added later would be missed; the
    // edit button is no QLabel and keeps its own clicks.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chip's text is used and not the raw status, so a screen reader also hears of a lock, in
    // the form "name, chip text".
    setAccessibleName(table.name + u", " + chip_->text());
    setAccessibleDescription(comment);
}

QString TableStatusCard::comment() const
{
    // Read back from the label, so it gives the text the card displays, not a separately kept
    // copy.
    return comment_->text();
}

} // namespace dovrenta

#include "moc_table_status_card.cpp"

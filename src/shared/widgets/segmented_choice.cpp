/*
 * Keeps one current value and mirrors it in the checked state of a row of chips, each carrying its
 * value as a dynamic property. A click and setValue end in the same pass over the group, but only
 * a click that changes the value emits valueChanged. Arrow keys move the focus alone.
 */
#include "shared/widgets/segmented_choice.h"

#include "shared/theme/theme_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace dovrenta {

namespace {

constexpr char valueProperty[] = "choiceValue";

} // namespace

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QWidget(parent)
    , group_(new QButtonGroup(this))
    , row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    row_->addStretch(1);
    // Exclusive by hand, so that a value outside the choices leaves every chip unchecked.
    group_->setExclusive(false);
    // A click has already toggled the checkable chip, so setValue runs even for the current value:
    // it checks that chip again, while `changed` holds the signal back.
    connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const QString picked = button->property(valueProperty).toString();
        const bool changed = picked != value_;
        setValue(picked);
        if (changed) {
            Q_EMIT valueChanged(value_);
        }
    });
}

QAbstractButton* SegmentedChoice::addChoice(const QString& value, const QIcon& icon)
{
    auto* button = new QPushButton(icon, QString());
    setButtonStyle(button, ButtonStyle::chip);
    button->setCheckable(true);
    // Lets a value that was set before its chip existed show as checked once the chip is added.
    button->setChecked(value == value_);
    button->setProperty(valueProperty, value);
    group_->addButton(button);
    // Keeps the stretch last: with it alone count() is 1, so the first chip goes in at 0 and the
    // next at 1.
    row_->insertWidget(row_->count() - 1, button);
    button->installEventFilter(this);
    return button;
}

bool SegmentedChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    if (!back && key != Qt::Key_Right && key != Qt::Key_Down) {
        return QWidget::eventFilter(watched, event);
    }
    const QList<QAbstractButton*> chips = group_->buttons();
    const qsizetype at = chips.indexOf(static_cast<QAbstractButton*>(watched));
    // With three chips and the middle one disabled, Right on chip 0 skips 1 and focuses 2; on chip
    // 2 the loop ends at once and the focus stays.
    for (qsizetype next = at + (back ? -1 : 1); at >= 0 && next >= 0 && next < chips.size();
         next += back ? -1 : 1) {
        if (chips.at(next)->isEnabled() && chips.at(next)->isVisible()) {
            chips.at(next)->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
    }
    // Consumed even when no chip took the focus, since the button's own arrow handling could
    // otherwise move it.
    return true;
}

QAbstractButton* SegmentedChoice::choice(const QString& value) const
{
    for (QAbstractButton* button : group_->buttons()) {
        if (button->property(valueProperty).toString() == value) {
            return button;
        }
    }
    return nullptr;
}

void SegmentedChoice::setValue(const QString& value)
{
    value_ = value;
    for (QAbstractButton* button : group_->buttons()) {
        button->setChecked(button->property(valueProperty).toString() == value);
    }
}

} // namespace dovrenta

#include "moc_segmented_choice.cpp"

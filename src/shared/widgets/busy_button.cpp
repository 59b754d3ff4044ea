#include "shared/widgets/busy_button.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"

#include <QPixmap>

namespace dovrenta {

BusyButton::BusyButton(AppIcon icon, QWidget* parent)
    : QPushButton(parent)
    , icon_(icon)
    , spinner_(new ProgressSpinner(spinnerSize, this))
{
    setButtonStyle(this, ButtonStyle::filled);
    // At the right end of its row, as wide as its label.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setMinimumWidth(160);
    spinner_->hide();
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyButton::setLabels(const QString& label, const QString& savingLabel)
{
    label_ = label;
    savingLabel_ = savingLabel;
    showState();
}

void BusyButton::setIconRole(QColor ThemeColors::*role)
{
    iconRole_ = role;
    showState();
}

void BusyButton::setSaving(bool saving)
{
    saving_ = saving;
    showState();
}

void BusyButton::showState()
{
    setText(saving_ ? savingLabel_ : label_);
    if (saving_) {
        // An empty icon keeps the ring's place beside the label.
        QPixmap blank(spinnerSize, spinnerSize);
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(AppIcons::icon(icon_, iconRole_));
    }
    spinner_->setColor(ThemeColors::of(this).onSurfaceVariant);
    spinner_->setVisible(saving_);
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner()
{
    const int iconGap = 6;
    const int contentWidth = iconSize().width() + iconGap + fontMetrics().horizontalAdvance(text());
    const int left = std::max(0, (width() - contentWidth) / 2);
    spinner_->move(left, (height() - spinnerSize) / 2);
}

} // namespace dovrenta

#include "moc_busy_button.cpp"

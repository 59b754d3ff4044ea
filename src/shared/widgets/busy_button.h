#pragma once

#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"

#include <QPushButton>

namespace dovrenta {

class ProgressSpinner;

// A filled button for an action that takes a while (a save, an upload): its
// icon and label, or while busy a small progress ring in place of the icon
// and the busy label.
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int spinnerSize = 16;

    explicit BusyButton(AppIcon icon, QWidget* parent = nullptr);

    void setLabels(const QString& label, const QString& savingLabel);
    // The theme colour of the icon (on-primary by default, as on the filled
    // look); a button given another look names the colour its label has.
    void setIconRole(QColor ThemeColors::*role);
    void setSaving(bool saving);
    bool isSaving() const { return saving_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void placeSpinner();

    AppIcon icon_;
    QColor ThemeColors::*iconRole_ = &ThemeColors::onPrimary;
    QString label_;
    QString savingLabel_;
    bool saving_ = false;
    ProgressSpinner* spinner_;
};

} // namespace dovrenta

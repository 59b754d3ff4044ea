#pragma once

#include <QPushButton>

namespace dovrenta {

class ProgressSpinner;

// A filled save button: the save icon and its label, or while saving a small
// progress ring in place of the icon and the saving label.
class ProfileSaveButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int spinnerSize = 16;

    explicit ProfileSaveButton(QWidget* parent = nullptr);

    void setLabels(const QString& label, const QString& savingLabel);
    void setSaving(bool saving);
    bool isSaving() const { return saving_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void placeSpinner();

    QString label_;
    QString savingLabel_;
    bool saving_ = false;
    ProgressSpinner* spinner_;
};

} // namespace dovrenta

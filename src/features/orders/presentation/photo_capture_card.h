#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"

#include <QFrame>
#include <QString>

#include <optional>

class QPushButton;

namespace dovrenta {

// A photo that a step asks for: a title row with its mark ("Required" or
// "Optional"), then either the photo taken (through imagePickerProvider, into
// this device's photo folder) with Retake and a remove button, or the one
// button that takes it. A camera that cannot be opened is told in a snack bar.
class PhotoCaptureCard : public QFrame {
    Q_OBJECT

public:
    enum class Need { required, optional };

    // The card's own texts, already translated.
    struct Texts {
        QString title;
        QString captureLabel;
        QString removeTooltip;

        bool operator==(const Texts&) const = default;
    };

    PhotoCaptureCard(ProviderContainer& container, Need need, QWidget* parent = nullptr);

    void setTexts(const AppTranslations& texts, const Texts& cardTexts);
    const std::optional<QString>& photoPath() const { return photoPath_; }
    // The button that takes (or retakes) the photo.
    QPushButton* captureButton() const;

Q_SIGNALS:
    // A photo was taken or removed.
    void photoChanged();

private:
    void capture();
    void setPhotoPath(const std::optional<QString>& path);
    void rebuild();

    ProviderContainer& container_;
    Need need_;
    AppTranslations texts_;
    Texts cardTexts_;
    std::optional<QString> photoPath_;
    QWidget* content_ = nullptr;
    QPushButton* capture_ = nullptr;
};

} // namespace dovrenta

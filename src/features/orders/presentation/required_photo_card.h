#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace dovrenta {

class ParcelPhotoView;

// A photo that a step requires: a title row with "Required", then either the
// photo taken (from this device's photo folder) with Retake and Remove photo,
// or the one button that takes it.
class RequiredPhotoCard : public QFrame {
    Q_OBJECT

public:
    // `title` and `captureLabel` are the card's own texts, already translated.
    RequiredPhotoCard(ProviderContainer& container, QWidget* parent = nullptr);

    void setTexts(const AppTranslations& texts, const QString& title, const QString& captureLabel);
    void setPhotoPath(const std::optional<QString>& path);
    const std::optional<QString>& photoPath() const { return photoPath_; }
    // The button that takes (or retakes) the photo.
    QPushButton* captureButton() const;

Q_SIGNALS:
    void captureRequested();
    void removeRequested();

private:
    void rebuild();

    ProviderContainer& container_;
    AppTranslations texts_;
    QString title_;
    QString captureLabel_;
    std::optional<QString> photoPath_;
    QWidget* content_ = nullptr;
    QPushButton* capture_ = nullptr;
};

} // namespace dovrenta

#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QDialog;

namespace dovrenta {

// The texts of the camera dialog.
struct CameraTexts {
    QString title;
    QString cancelLabel;
    QString captureLabel;
};

// A themed dialog over the context's window that shows the default camera's
// picture and takes one photo: "Capture" (enabled once the camera is ready)
// answers the photo, "Cancel" or Escape none.
namespace camera_capture {

// Object names of the dialog's parts, for tests.
inline constexpr char dialogName[] = "cameraCaptureDialog";
inline constexpr char captureButtonName[] = "cameraCaptureButton";
inline constexpr char cancelButtonName[] = "cameraCancelButton";

// What the dialog ends with: the photo, or why the camera failed; neither
// when the user cancelled.
struct Outcome {
    std::optional<QImage> photo;
    QString failure;
};

// Whether this computer has a camera that QtMultimedia can open.
bool hasCamera();

// The dialog over `parent`, its camera starting once the event loop turns;
// `outcome` receives its end. takePhoto shows it.
QDialog* newCameraDialog(QWidget* parent, const CameraTexts& texts, std::shared_ptr<Outcome> outcome);

// The photo taken; none when the user cancelled or the context went away.
// Throws PictureFileError (PictureProblem::cameraFailed) when there is no
// camera or it fails before a photo is taken.
QCoro::Task<std::optional<QImage>> takePhoto(QPointer<QWidget> context, CameraTexts texts);

} // namespace camera_capture

} // namespace dovrenta

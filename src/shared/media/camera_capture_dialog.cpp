/*
 * Builds a camera dialog, waits for it to close and turns its end into a photo, nothing or an
 * error. The camera's signal handlers write into an Outcome and then close the dialog; takePhoto
 * reads it afterwards. The handlers and the waiting coroutine share ownership of the Outcome, so
 * it stays valid whichever of them ends first.
 */
#include "shared/media/camera_capture_dialog.h"

#include "shared/media/picture_files.h"
#include "shared/theme/dialog_parts.h"

#include <QCamera>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <memory>

namespace dovrenta::camera_capture {

QDialog* newCameraDialog(QWidget* parent, const CameraTexts& texts, std::shared_ptr<Outcome> outcome)
{
    QDialog* dialog = newThemedDialog(parent, dialogName, texts.title);
    dialog->setMaximumWidth(QWIDGETSIZE_MAX);
    // Needs the themed dialog to come with a QVBoxLayout, since the cast gives null for any other
    // layout.
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    layout->addWidget(dialogTitle(texts.title));

    // The viewfinder: black until the camera's first picture.
    auto* preview = new QVideoWidget;
    preview->setObjectName(QStringLiteral("cameraPreview"));
    preview->setMinimumSize(480, 270);
    QPalette dark = preview->palette();
    dark.setColor(QPalette::Window, Qt::black);
    preview->setPalette(dark);
    // Without this, Qt would not fill the widget with the black set in the palette.
    preview->setAutoFillBackground(true);
    layout->addWidget(preview, 1);

    auto* cancel = dialogButton(texts.cancelLabel, cancelButtonName, ButtonStyle::text);
    auto* capture = dialogButton(texts.captureLabel, captureButtonName, ButtonStyle::filled);
    capture->setEnabled(false);
    capture->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(capture);
    layout->addLayout(buttons);

    // The session and its parts live as long as the dialog.
    auto* camera = new QCamera(QMediaDevices::defaultVideoInput(), dialog);
    auto* imageCapture = new QImageCapture(dialog);
    auto* session = new QMediaCaptureSession(dialog);
    session->setCamera(camera);
    session->setImageCapture(imageCapture);
    session->setVideoOutput(preview);

    // The first end wins: one fault may be reported by both the camera and the capture, and an
    // error after the photo no longer matters. An empty reason is replaced by a text, because
    // takePhoto recognises a failure by its text not being empty.
    const auto fail = [dialog, outcome](const QString& why) {
        if (outcome->failure.isEmpty() && !outcome->photo) {
            outcome->failure = why.isEmpty() ? QStringLiteral("The camera failed.") : why;
            dialog->reject();
        }
    };
    QObject::connect(
        camera, &QCamera::errorOccurred, dialog, [fail](QCamera::Error, const QString& why) { fail(why); });
    QObject::connect(imageCapture, &QImageCapture::errorOccurred, dialog,
        [fail](int, QImageCapture::Error, const QString& why) { fail(why); });
    // The signal carries the ready flag, so it switches the button off as well as on.
    QObject::connect(imageCapture, &QImageCapture::readyForCaptureChanged, capture, &QWidget::setEnabled);
    QObject::connect(imageCapture, &QImageCapture::imageCaptured, dialog,
        [dialog, outcome, fail](int, const QImage& photo) {
            if (photo.isNull()) {
                fail(QStringLiteral("The camera gave an empty picture."));
                return;
            }
            // Stored before the dialog closes, so that takePhoto finds it when its wait ends.
            outcome->photo = photo;
            dialog->accept();
        });
    QObject::connect(capture, &QPushButton::clicked, imageCapture, [imageCapture, capture] {
        // One photo: the button stays off until the picture arrives or fails.
        capture->setEnabled(false);
        imageCapture->capture();
    });
    // Leaves the outcome untouched; with neither photo nor failure text, takePhoto answers none.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Started once the dialog is open, so that a camera failing at once ends the shown dialog.
    QTimer::singleShot(0, camera, &QCamera::start);
    return dialog;
}

bool hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QCoro::Task<std::optional<QImage>> takePhoto(QPointer<QWidget> context, CameraTexts texts)
{
    // The QPointer is null once the widget has been destroyed. The context is not used after the
    // dialog is shown, so it needs no second test after the wait.
    if (!context) {
        co_return std::nullopt;
    }
    if (!hasCamera()) {
        throw PictureFileError(PictureProblem::cameraFailed, "This computer has no camera.");
    }
    auto outcome = std::make_shared<Outcome>();
    auto showing = showDialog(newCameraDialog(context->window(), texts, outcome));
    co_await std::move(showing);
    // Cancelling and failing both reject the dialog, so the outcome's text tells them apart, not
    // the dialog's result.
    if (!outcome->failure.isEmpty()) {
        throw PictureFileError(PictureProblem::cameraFailed, outcome->failure.toStdString());
    }
    // The move is explicit because a member reached through a pointer would otherwise be copied.
    co_return std::move(outcome->photo);
}

} // namespace dovrenta::camera_capture

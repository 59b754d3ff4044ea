#pragma once

#include "core/state/providers.h"
#include "shared/media/photo_folder.h"
#include "shared/media/picture_files.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace dovrenta {

// Where the picture goes and in what form: `folder` (the device's photo
// folder when null) receives a JPEG copy of at most format.maxSide pixels a
// side in format.quality.
struct PictureRequest {
    std::shared_ptr<const PhotoFolder> folder;
    picture_files::CopyFormat format;
};

// Where every feature that takes a picture gets it: the image file dialog, or
// the camera where this computer has one. The answer is always the path of a
// copy that this program wrote into the request's folder, never the picked
// original. Screens take it from imagePickerProvider; tests override that with
// test::FakeImagePicker.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;

    // A picture file the user chose. None when the access was refused, the
    // user cancelled or the context went away. Throws PictureFileError for a
    // file that is no picture or too large, or a copy that cannot be written.
    virtual QCoro::Task<std::optional<QString>> pickFromFiles(
        QPointer<QWidget> context, PictureRequest request)
        = 0;

    // A photo taken with the camera; on a computer without a camera, the
    // picture file the user chooses instead when they take that offer. None
    // when the access was refused, the user cancelled or the context went
    // away. Throws PictureFileError: PictureProblem::cameraFailed when the
    // camera cannot be opened or gives no picture.
    virtual QCoro::Task<std::optional<QString>> capture(QPointer<QWidget> context, PictureRequest request)
        = 0;
};

// The image picker of the run: the file dialog of dialogsProvider and the
// camera through QtMultimedia, after the media permission service's checks.
extern const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider;

} // namespace dovrenta

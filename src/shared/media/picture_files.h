#pragma once

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

class QByteArray;

namespace dovrenta {

// Why a picked file gives no picture.
enum class PictureProblem {
    notAPicture, // no picture format, a damaged or cut-off file
    tooLarge, // more bytes or pixels than a picture may have here
    cannotWrite, // the copy could not be written
    cameraFailed, // the camera could not be opened or gave no picture
};

class PictureFileError : public std::runtime_error {
public:
    PictureFileError(PictureProblem problem, const std::string& detail);
    PictureProblem problem() const { return problem_; }

private:
    PictureProblem problem_;
};

class AppTranslations;

// What to tell the user of a failed pick: "This file is not a picture.",
// "This picture is too large.", "We could not open the camera." or, for any
// other failure, "We could not open the image picker.".
QString pictureProblemText(const AppTranslations& texts, std::exception_ptr error);

// Decoding pictures of unknown origin within fixed bounds: never more than
// maxFileBytes read, maxSidePixels on a side or maxPixels in all.
namespace picture_files {

inline constexpr qint64 maxFileBytes = 40LL * 1024 * 1024;
inline constexpr int maxSidePixels = 20000;
inline constexpr qint64 maxPixels = 64LL * 1000 * 1000;

// How a copy is made: scaled down to fit maxSide x maxSide (never up),
// flattened on white and written as a JPEG of `quality`.
struct CopyFormat {
    int maxSide = 1600;
    int quality = 82;
};

// How a decoded picture meets its box: `within` keeps all of it inside the
// box; `covering` fills the box and is cut to it, centred. Neither scales up.
enum class Fit { within, covering };

// The picture in `data`, scaled while it is decoded to meet `box` as `fit`
// says. Throws PictureFileError: a JPEG whose data ends before its end
// marker is no picture, since the decoder would fill the rest with grey.
// Blocks: call it away from the UI thread.
QImage decode(const QByteArray& data, QSize box, Fit fit);
// The same for the file at `path`, read only when it is within maxFileBytes,
// and never held whole.
QImage decodeFile(const QString& path, QSize box, Fit fit);

// Decodes `source` and writes it as a new JPEG at `destination` in
// `format`, away from the UI thread. Throws PictureFileError.
QCoro::Task<> writeCopy(QString source, QString destination, CopyFormat format);

// Scales `picture` (a camera's frame) and writes it as a new JPEG at
// `destination` in `format`, away from the UI thread. Throws PictureFileError.
QCoro::Task<> writeImage(QImage picture, QString destination, CopyFormat format);

} // namespace picture_files

} // namespace dovrenta

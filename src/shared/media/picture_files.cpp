#include "shared/media/picture_files.h"

#include "core/localization/app_translations.h"
#include "core/utils/private_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace dovrenta {

PictureFileError::PictureFileError(PictureProblem problem, const std::string& detail)
    : std::runtime_error(detail)
    , problem_(problem)
{ }

QString pictureProblemText(const AppTranslations& texts, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PictureFileError& failure) {
        switch (failure.problem()) {
        case PictureProblem::notAPicture:
            return texts.t("media.not_a_picture", "This file is not a picture.");
        case PictureProblem::tooLarge:
            return texts.t("media.picture_too_large", "This picture is too large.");
        case PictureProblem::cameraFailed:
            return texts.t("camera.open_failed", "We could not open the camera.");
        case PictureProblem::cannotWrite:
            break;
        }
    } catch (...) { }
    return texts.t("media.picker_failed", "We could not open the image picker.");
}

namespace picture_files {

namespace {

// The decoder's largest allocation for one picture, in MiB: room for a whole
// picture of maxPixels, which formats that cannot scale while decoding need.
constexpr int allocationLimitMiB = int(maxPixels * 4 / (1024 * 1024)) + 1;

[[noreturn]] void refuse(PictureProblem problem, const std::string& detail)
{
    throw PictureFileError(problem, detail);
}

// A JPEG cut off in transfer still decodes, with grey where its data is
// missing: its last scan has no end marker after it. Read in pieces, so that
// a large file is never held whole; the device is left at its start.
bool isCutOffJpeg(QIODevice& device)
{
    if (device.peek(2) != QByteArrayLiteral("\xFF\xD8")) {
        return false;
    }
    qint64 lastScan = -1;
    qint64 lastEnd = -1;
    qint64 offset = 0;
    bool afterMarkerByte = false;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (qint64 read = 0; (read = device.read(piece.data(), piece.size())) > 0; offset += read) {
        for (qint64 at = 0; at < read; ++at) {
            const auto byte = static_cast<unsigned char>(piece[at]);
            if (afterMarkerByte && byte == 0xDA) {
                lastScan = offset + at;
            } else if (afterMarkerByte && byte == 0xD9) {
                lastEnd = offset + at;
            }
            afterMarkerByte = byte == 0xFF;
        }
    }
    device.seek(0);
    return lastScan < 0 || lastEnd < lastScan;
}

// The size to decode at, for a picture of `pixels` as it is shown.
QSize decodedSize(QSize pixels, QSize box, Fit fit)
{
    if (fit == Fit::within) {
        const bool fits = pixels.width() <= box.width() && pixels.height() <= box.height();
        return fits ? pixels : pixels.scaled(box, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
    }
    const QSize covering = pixels.scaled(box, Qt::KeepAspectRatioByExpanding);
    return covering.width() < pixels.width() ? covering.expandedTo({ 1, 1 }) : pixels;
}

} // namespace

namespace {

QImage decodeDevice(QIODevice& device, QSize box, Fit fit)
{
    if (device.size() > maxFileBytes) {
        refuse(PictureProblem::tooLarge, "The file holds more than a picture may.");
    }
    if (isCutOffJpeg(device)) {
        refuse(PictureProblem::notAPicture, "The JPEG data ends before its end marker.");
    }
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMiB);
    if (!reader.canRead()) {
        refuse(PictureProblem::notAPicture, "No picture format recognises the file.");
    }
    QSize pixels = reader.size();
    if (!pixels.isValid()) {
        refuse(PictureProblem::notAPicture, "The picture names no size.");
    }
    if (std::max(pixels.width(), pixels.height()) > maxSidePixels
        || qint64(pixels.width()) * pixels.height() > maxPixels) {
        refuse(PictureProblem::tooLarge, "The picture has more pixels than a picture may.");
    }
    // The size is before the picture's own rotation, which comes after the scaling.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? pixels.transposed() : pixels;
    const QSize decoded = decodedSize(shown, box, fit);
    if (decoded != shown) {
        reader.setScaledSize(turned ? decoded.transposed() : decoded);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        refuse(PictureProblem::notAPicture, reader.errorString().toStdString());
    }
    if (fit == Fit::covering && (image.width() > box.width() || image.height() > box.height())) {
        const QSize cut = image.size().boundedTo(box);
        image = image.copy(
            QRect(QPoint((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2), cut));
    }
    return image;
}

} // namespace

QImage decode(const QByteArray& data, QSize box, Fit fit)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decodeDevice(buffer, box, fit);
}

QImage decodeFile(const QString& path, QSize box, Fit fit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(PictureProblem::notAPicture, "The file cannot be read.");
    }
    return decodeDevice(file, box, fit);
}

namespace {

// What a copy on a pool thread gives back: failures are results, since an
// exception would reach the caller only as QUnhandledException.
struct Written {
    std::optional<PictureProblem> problem;
    std::string detail;
};

// Flattens `image` on white, scales it down to fit `format` and writes it as
// a JPEG through a temporary file, so that `destination` is whole or absent.
Written encode(QImage image, const QString& destination, CopyFormat format)
{
    if (image.isNull()) {
        return { PictureProblem::notAPicture, "The picture is empty." };
    }
    if (image.width() > format.maxSide || image.height() > format.maxSide) {
        image = image.scaled(format.maxSide, format.maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        image = opaque;
    }
    if (!private_files::makePrivateFolder(QFileInfo(destination).absolutePath())) {
        return { PictureProblem::cannotWrite, "Cannot create the folder of the copy." };
    }
    QSaveFile file(destination);
    QImageWriter writer(&file, "jpg");
    writer.setQuality(format.quality);
    if (!private_files::openToReplace(file) || !writer.write(image) || !file.commit()) {
        return { PictureProblem::cannotWrite, "Cannot write the picture's copy." };
    }
    return {};
}

Written write(const QString& source, const QString& destination, CopyFormat format)
{
    QImage image;
    try {
        image = decodeFile(source, { format.maxSide, format.maxSide }, Fit::within);
    } catch (const PictureFileError& error) {
        return { error.problem(), error.what() };
    }
    return encode(std::move(image), destination, format);
}

QCoro::Task<> finish(QFuture<Written> writing)
{
    const Written written = co_await std::move(writing);
    if (written.problem) {
        throw PictureFileError(*written.problem, written.detail);
    }
}

} // namespace

QCoro::Task<> writeCopy(QString source, QString destination, CopyFormat format)
{
    auto writing = finish(QtConcurrent::run(&write, std::move(source), std::move(destination), format));
    co_await std::move(writing);
}

QCoro::Task<> writeImage(QImage picture, QString destination, CopyFormat format)
{
    auto writing = finish(QtConcurrent::run(&encode, std::move(picture), std::move(destination), format));
    co_await std::move(writing);
}

} // namespace picture_files

} // namespace dovrenta

#pragma once

#include "shared/media/image_picker.h"

#include <QColor>
#include <QImage>

#include <memory>
#include <optional>

namespace dovrenta::test {

// The image picker in the test's hands, the camera included: each pick
// stores `picture` in the request's folder (`deviceFolder` when the request
// names none) as the real picker does, so the answer is an own photo; it
// answers none when `cancel` is set and throws `failure` when one is set.
//
//   auto picker = std::make_shared<test::FakeImagePicker>(photos);
//   ProviderContainer container({imagePickerProvider.overrideWithValue(picker)});
class FakeImagePicker : public ImagePicker {
public:
    explicit FakeImagePicker(std::shared_ptr<const PhotoFolder> deviceFolder)
        : deviceFolder_(std::move(deviceFolder))
    {
        picture.fill(QColor(30, 140, 90));
    }

    QImage picture { 64, 48, QImage::Format_RGB32 };
    bool cancel = false;
    std::optional<PictureProblem> failure;
    // What was asked.
    int captures = 0;
    int filePicks = 0;

    QCoro::Task<std::optional<QString>> pickFromFiles(QPointer<QWidget>, PictureRequest request) override
    {
        ++filePicks;
        return answer(std::move(request));
    }

    QCoro::Task<std::optional<QString>> capture(QPointer<QWidget>, PictureRequest request) override
    {
        ++captures;
        return answer(std::move(request));
    }

private:
    QCoro::Task<std::optional<QString>> answer(PictureRequest request)
    {
        if (failure) {
            throw PictureFileError(*failure, "The test's picker fails.");
        }
        if (cancel) {
            co_return std::nullopt;
        }
        const auto folder = request.folder ? request.folder : deviceFolder_;
        auto storing = folder->store(picture, request.format);
        co_return co_await std::move(storing);
    }

    std::shared_ptr<const PhotoFolder> deviceFolder_;
};

} // namespace dovrenta::test

/*
 * Runs the permission service against two fakes and compares what they recorded. The platform fake
 * holds the statuses and logs each request; the prompts fake logs the dialog texts and answers
 * from a queue. The fixture and the service share both fakes, so a test can set statuses and
 * answers after the service is built and they apply from its next call. Most tests are tables of
 * rows, and the state a row leaves behind has to be reset or replaced before the next one.
 */
#include "core/permissions/media_permission_service.h"

#include "core/localization/app_localization_providers.h"
#include "core/permissions/media_permission_providers.h"

#include "run_task.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace dovrenta {
namespace {

using test::runTask;
using enum PermissionStatus;

// Statuses the test sets, and what each request turns them into.
class FakePlatform final : public PermissionPlatform {
public:
    PermissionStatuses statuses { { MediaPermission::camera, denied }, { MediaPermission::photos, denied },
        { MediaPermission::storage, denied } };
    // A permission left out here keeps its current status when requested, so an empty map means
    // that requests change nothing.
    PermissionStatuses afterRequest;
    // False: the platform answers without asking anyone, as a desktop does.
    bool requestable = true;
    // One inner list per call, in call order, so a single request for two permissions differs from
    // two requests for one each.
    QList<QList<MediaPermission>> requests;
    int settingsOpened = 0;

    QCoro::Task<PermissionStatus> status(MediaPermission permission) override
    {
        co_return statuses.value(permission);
    }
    bool canRequest(MediaPermission) const override { return requestable; }
    QCoro::Task<PermissionStatuses> request(QList<MediaPermission> permissions) override
    {
        requests.append(permissions);
        PermissionStatuses answered;
        // The new status is stored before it is returned, so a later status() agrees with the
        // answer. With camera denied and afterRequest mapping it to limited, both the map and the
        // answer say limited; only the permissions asked for appear in the answer.
        for (const MediaPermission permission : permissions) {
            statuses[permission] = afterRequest.value(permission, statuses.value(permission));
            answered.insert(permission, statuses.value(permission));
        }
        co_return answered;
    }
    QCoro::Task<bool> openAppSettings() override
    {
        ++settingsOpened;
        co_return true;
    }
};

// Answers each dialog with the next queued answer (false when none is queued).
class FakePrompts final : public PermissionPrompts {
public:
    // One queue serves all three dialogs, so the answers must be queued in the order in which the
    // dialogs appear.
    std::deque<bool> answers;
    QList<PermissionExplanation> explanations;
    QList<PermissionBlockedPrompt> blocked;
    QList<NoCameraNotice> noCamera;

    // The texts are logged before an answer is taken, so a dialog that gets closed still counts as
    // shown. The widget is ignored, which means checks on a missing context rest on the service
    // alone.
    QCoro::Task<bool> showExplanation(QPointer<QWidget>, PermissionExplanation texts) override
    {
        explanations.append(texts);
        co_return next();
    }
    QCoro::Task<bool> showBlockedPrompt(QPointer<QWidget>, PermissionBlockedPrompt texts) override
    {
        blocked.append(texts);
        co_return next();
    }
    QCoro::Task<bool> showNoCamera(QPointer<QWidget>, NoCameraNotice texts) override
    {
        noCamera.append(texts);
        co_return next();
    }

private:
    // Takes the answer from the front. With { true, false } queued, the explanation is accepted,
    // the blocked prompt that follows is cancelled, and a third dialog would get false from the
    // empty queue.
    bool next()
    {
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Member order matters: platform and prompts must be initialised before service, whose initialiser
// hands them over.
class MediaPermissionServiceTest : public testing::Test {
protected:
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    AppTranslations texts { QStringLiteral("en") };
    // The lambda reads texts at each call instead of capturing a copy, so a test that assigns
    // another language later still affects this service.
    std::shared_ptr<MediaPermissionService> service
        = std::make_shared<MediaPermissionService>(platform, prompts, [this] { return texts; });
    QWidget screen;

    bool ensure(ImageSource source) { return runTask(service->ensureImageSourcePermission(&screen, source)); }
};

// At startup one explanation covers whatever is missing, and each missing kind is then requested
// in a call of its own. The whole round happens at most once per service object.
TEST_F(MediaPermissionServiceTest, StartupAsksOnceForWhatIsMissing)
{
    struct Case {
        const char* name;
        PermissionStatus camera, photos, storage;
        bool allow;
        QList<QList<MediaPermission>> expectedRequests;
        int expectedDialogs;
    };
    const QList<MediaPermission> camera { MediaPermission::camera };
    // Photo access is requested as a pair in one call, since either of the two opens the gallery.
    const QList<MediaPermission> photos { MediaPermission::photos, MediaPermission::storage };
    // Limited photos count as usable in the first row, whereas restricted and provisional count as
    // missing in the fourth: one dialog, then a camera request and a photo request. In the third
    // row storage alone satisfies photo access, so only the camera is requested, even though it is
    // permanently denied.
    const Case cases[] = {
        { "everything usable", granted, limited, denied, true, {}, 0 },
        { "only the camera missing", denied, granted, denied, true, { camera }, 1 },
        { "storage counts as photo access", permanentlyDenied, denied, granted, true, { camera }, 1 },
        { "both missing", restricted, provisional, denied, true, { camera, photos }, 1 },
        { "explanation closed", denied, denied, denied, false, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service remembers that it has asked, so each row needs a new one; new fakes also
        // start with empty logs.
        platform = std::make_shared<FakePlatform>();
        prompts = std::make_shared<FakePrompts>();
        service = std::make_shared<MediaPermissionService>(platform, prompts, [this] { return texts; });
        platform->statuses = { { MediaPermission::camera, c.camera }, { MediaPermission::photos, c.photos },
            { MediaPermission::storage, c.storage } };
        prompts->answers = { c.allow };

        runTask(service->requestStartupPermissions(&screen));
        EXPECT_EQ(platform->requests, c.expectedRequests);
        ASSERT_EQ(prompts->explanations.size(), c.expectedDialogs);
        if (c.expectedDialogs > 0) {
            EXPECT_EQ(prompts->explanations.first(),
                (PermissionExplanation { u"Camera and photo access"_qs,
                    u"Dovrenta uses camera and photo access to upload food or parcel images and scan bills "
                    "when needed."_qs,
                    u"Allow access"_qs, u"Close"_qs }));
        }
        // Startup stays quiet about blocked permissions: the third row leaves the camera
        // permanently denied after its request, and still no blocked prompt follows.
        EXPECT_TRUE(prompts->blocked.isEmpty());

        // A second request in the same run does nothing, whatever happened in the first.
        prompts->answers = { true };
        // With a yes queued, an unwanted second dialog would go on to a request, so it would show
        // in both logs.
        runTask(service->requestStartupPermissions(&screen));
        EXPECT_EQ(platform->requests, c.expectedRequests);
        EXPECT_EQ(prompts->explanations.size(), c.expectedDialogs);
    }
}

// Everything starts denied and canRequest() says no, so an explanation would lead nowhere. The
// service must answer false without a dialog or a request; the two queued yeses would let any
// dialog through to the platform log.
TEST_F(MediaPermissionServiceTest, NothingIsAskedWhereARequestCannotChangeTheAnswer)
{
    platform->requestable = false;
    prompts->answers = { true, true };

    runTask(service->requestStartupPermissions(&screen));
    EXPECT_FALSE(ensure(ImageSource::camera));
    EXPECT_FALSE(ensure(ImageSource::gallery));

    EXPECT_TRUE(prompts->explanations.isEmpty());
    EXPECT_TRUE(prompts->blocked.isEmpty());
    EXPECT_TRUE(platform->requests.isEmpty());
}

// A camera that is denied and cannot be requested is treated as absent: the notice offers an image
// file, and a yes switches the source to the gallery if that is usable.
TEST_F(MediaPermissionServiceTest, WithoutACameraTheImageFileIsOffered)
{
    struct Case {
        const char* name;
        ImageSource wanted;
        PermissionStatuses statuses;
        bool requestable;
        std::deque<bool> answers;
        // Empty when the user ends up with no source at all.
        std::optional<ImageSource> expected;
        int noCameraNotices;
    };
    const PermissionStatuses noCamera { { MediaPermission::camera, denied },
        { MediaPermission::photos, granted } };
    // In the fourth row the user accepts the file, but photos and storage are denied and cannot be
    // requested, so the result is empty after one notice. In the fifth the camera can still be
    // requested, so the queued false closes the explanation and no notice appears.
    const Case cases[] = {
        { "camera usable", ImageSource::camera, { { MediaPermission::camera, granted } }, false, {},
            ImageSource::camera, 0 },
        { "no camera, the file taken", ImageSource::camera, noCamera, false, { true }, ImageSource::gallery,
            1 },
        { "no camera, cancelled", ImageSource::camera, noCamera, false, { false }, std::nullopt, 1 },
        { "no camera nor files", ImageSource::camera,
            { { MediaPermission::camera, denied }, { MediaPermission::photos, denied },
                { MediaPermission::storage, denied } },
            false, { true }, std::nullopt, 1 },
        { "a camera that may still be allowed", ImageSource::camera, noCamera, true, { false }, std::nullopt,
            0 },
        { "gallery", ImageSource::gallery, noCamera, false, {}, ImageSource::gallery, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole map is replaced, so no status of the previous row survives. The service itself
        // can be reused here, since these calls have no once-per-run limit.
        platform->statuses = c.statuses;
        platform->requestable = c.requestable;
        prompts->answers = c.answers;
        prompts->noCamera.clear();

        EXPECT_EQ(runTask(service->usableImageSource(&screen, c.wanted)), c.expected);
        ASSERT_EQ(prompts->noCamera.size(), c.noCameraNotices);
        if (c.noCameraNotices > 0) {
            EXPECT_EQ(prompts->noCamera.first(),
                (NoCameraNotice { u"No camera found"_qs,
                    u"This computer has no camera that Dovrenta can use. Choose an image file "
                    "instead."_qs,
                    u"Cancel"_qs, u"Choose image file"_qs }));
        }
    }
}

// A null context must not use up the single startup round: the first call shows nothing, and the
// second, with a real widget, still shows the explanation.
TEST_F(MediaPermissionServiceTest, StartupWithoutAShownContextAsksNothingAndStaysPending)
{
    QPointer<QWidget> gone;
    runTask(service->requestStartupPermissions(gone));
    EXPECT_TRUE(prompts->explanations.isEmpty());

    prompts->answers = { true };
    runTask(service->requestStartupPermissions(&screen));
    EXPECT_EQ(prompts->explanations.size(), 1);
}

// Follows the full path for one source: a usable status returns at once; otherwise come the
// explanation, the request and, if the answer is permanently denied, the blocked prompt that can
// open the settings.
TEST_F(MediaPermissionServiceTest, EnsureCameraAndGallery)
{
    struct Case {
        const char* name;
        ImageSource source;
        PermissionStatuses before;
        PermissionStatuses afterRequest;
        std::deque<bool> answers; // explanation, then blocked dialog
        bool expected;
        int explanations;
        int blocked;
        int settingsOpened;
    };
    const PermissionStatuses noneUsable { { MediaPermission::camera, denied },
        { MediaPermission::photos, denied }, { MediaPermission::storage, denied } };
    // In "camera blocked, open settings" the first true accepts the explanation, the request makes
    // the camera permanently denied, and the second true opens the settings once; the result is
    // still false. For the gallery, usability is judged before blocking: granted storage wins over
    // permanently denied photos. If neither is usable, one permanently denied status is enough for
    // the prompt, as in "storage blocked", where photos stay merely denied.
    const Case cases[] = {
        { "camera usable", ImageSource::camera, { { MediaPermission::camera, granted } }, {}, {}, true, 0, 0,
            0 },
        { "storage opens the gallery", ImageSource::gallery,
            { { MediaPermission::photos, denied }, { MediaPermission::storage, granted } }, {}, {}, true, 0,
            0, 0 },
        { "camera explanation closed", ImageSource::camera, noneUsable,
            { { MediaPermission::camera, granted } }, { false }, false, 1, 0, 0 },
        { "camera granted on request", ImageSource::camera, noneUsable,
            { { MediaPermission::camera, limited } }, { true }, true, 1, 0, 0 },
        { "camera merely denied", ImageSource::camera, noneUsable, { { MediaPermission::camera, denied } },
            { true }, false, 1, 0, 0 },
        { "camera blocked, cancel", ImageSource::camera, noneUsable,
            { { MediaPermission::camera, permanentlyDenied } }, { true, false }, false, 1, 1, 0 },
        { "camera blocked, open settings", ImageSource::camera, noneUsable,
            { { MediaPermission::camera, permanentlyDenied } }, { true, true }, false, 1, 1, 1 },
        { "either photo status usable after request", ImageSource::gallery, noneUsable,
            { { MediaPermission::photos, permanentlyDenied }, { MediaPermission::storage, granted } },
            { true }, true, 1, 0, 0 },
        { "storage blocked", ImageSource::gallery, noneUsable,
            { { MediaPermission::storage, permanentlyDenied } }, { true, true }, false, 1, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->statuses = c.before;
        platform->afterRequest = c.afterRequest;
        // One service and one pair of fakes serve all rows, so the counter and the logs checked
        // below start again from zero.
        platform->settingsOpened = 0;
        prompts->answers = c.answers;
        prompts->explanations.clear();
        prompts->blocked.clear();

        EXPECT_EQ(ensure(c.source), c.expected);
        EXPECT_EQ(prompts->explanations.size(), c.explanations);
        EXPECT_EQ(prompts->blocked.size(), c.blocked);
        EXPECT_EQ(platform->settingsOpened, c.settingsOpened);
    }
}

// The language is switched after the service was built, so the texts have to be fetched when a
// dialog opens. The queued answers accept the explanation and cancel the blocked prompt, which
// brings both dialogs up in one call.
TEST_F(MediaPermissionServiceTest, DialogTextsFollowTheSelectedLanguage)
{
    texts = AppTranslations(u"ta"_qs, { { u"permission.photos.title"_qs, u"புகைப்பட அணுகல்"_qs } });
    platform->afterRequest = { { MediaPermission::photos, permanentlyDenied } };
    prompts->answers = { true, false };

    EXPECT_FALSE(ensure(ImageSource::gallery));
    ASSERT_EQ(prompts->explanations.size(), 1);
    EXPECT_EQ(prompts->explanations.first(),
        (PermissionExplanation { u"புகைப்பட அணுகல்"_qs,
            u"ஏற்கெனவே உள்ள உணவு அல்லது பார்சல் படங்களைப் பதிவேற்ற புகைப்பட அணுகல் தேவை."_qs, u"புகைப்படங்களை அனுமதி"_qs,
            texts.t(u"common.close"_qs, u"Close"_qs) }));
    ASSERT_EQ(prompts->blocked.size(), 1);
    EXPECT_EQ(prompts->blocked.first().message,
        u"புகைப்பட அனுமதி தடுக்கப்பட்டுள்ளது. படங்களைப் பதிவேற்ற ஆப் அமைப்புகளில் அதை இயக்கவும்."_qs);
    EXPECT_EQ(prompts->blocked.first().openSettingsLabel,
        texts.t(u"permission.open_settings"_qs, u"Open settings"_qs));
}

// QPointer turns null when its widget is deleted. The camera is denied and requestable here, so
// only the missing context keeps the service from showing the explanation.
TEST_F(MediaPermissionServiceTest, ContextGoneBeforeTheDialogAnswersFalse)
{
    auto* shortLived = new QWidget;
    QPointer<QWidget> context(shortLived);
    delete shortLived;
    EXPECT_FALSE(runTask(service->ensureImageSourcePermission(context, ImageSource::camera)));
    EXPECT_TRUE(prompts->explanations.isEmpty());
    EXPECT_TRUE(platform->requests.isEmpty());
}

// Reads the service through the providers with the platform, prompts and translations overridden.
// Both reads must give the same object, because the startup round is remembered per object.
TEST_F(MediaPermissionServiceTest, TheProvidedServiceIsOnePerRunAndSpeaksTheSelectedLanguage)
{
    ProviderContainer container({
        permissionPlatformProvider.overrideWithValue(platform),
        permissionPromptsProvider.overrideWithValue(prompts),
        activeTranslationsProvider.overrideWithValue(AppTranslations(u"ta"_qs)),
    });
    const auto provided = container.read(mediaPermissionServiceProvider);
    EXPECT_EQ(container.read(mediaPermissionServiceProvider), provided);

    // No answer is queued, so the explanation counts as closed and the result is false.
    EXPECT_FALSE(runTask(provided->ensureImageSourcePermission(&screen, ImageSource::camera)));
    ASSERT_EQ(prompts->explanations.size(), 1);
    EXPECT_EQ(prompts->explanations.first().closeTooltip,
        AppTranslations(u"ta"_qs).t(u"common.close"_qs, u"Close"_qs));
    // Rules out that both sides of the comparison above fell back to the English text.
    EXPECT_NE(prompts->explanations.first().closeTooltip, u"Close"_qs);
}

} // namespace
} // namespace dovrenta

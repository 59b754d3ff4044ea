#include "core/feedback/app_feedback.h"

namespace dovrenta {

namespace {

void show(FeedbackKind kind, const QString& message)
{
    if (FeedbackPresenter* presenter = appScaffoldMessengerKey.currentState()) {
        presenter->present(kind, message);
    }
}

} // namespace

void ScaffoldMessengerKey::detach(FeedbackPresenter* presenter)
{
    if (presenter_ == presenter) {
        presenter_ = nullptr;
    }
}

void AppFeedback::showError(const QString& message) const
{
    show(FeedbackKind::error, message);
}

void AppFeedback::showWarning(const QString& message) const
{
    show(FeedbackKind::warning, message);
}

void AppFeedback::showInfo(const QString& message) const
{
    show(FeedbackKind::info, message);
}

void AppFeedback::showSnackBar(FeedbackKind kind, const QString& message) const
{
    if (FeedbackPresenter* presenter = appScaffoldMessengerKey.currentState()) {
        presenter->presentSnackBar(kind, message);
    }
}

void AppFeedback::dismiss()
{
    if (FeedbackPresenter* presenter = appScaffoldMessengerKey.currentState()) {
        presenter->dismiss();
    }
}

} // namespace dovrenta

#pragma once

#include <QString>

namespace dovrenta {

// What a message tells: that something failed (error), that a step was
// refused and how to put it right (warning), that something was done (info),
// or a piece of information that is neither (notice).
enum class FeedbackKind { error, warning, info, notice };

// Shows one short message at a time over the root window; the root view's
// messenger implements it.
class FeedbackPresenter {
public:
    virtual ~FeedbackPresenter() = default;

    // Shows `message`, replacing the message on screen: as a toast in a wide
    // window, as a snack bar in a narrow one.
    virtual void present(FeedbackKind kind, const QString& message) = 0;
    // Shows `message` as a snack bar, whatever the window's width.
    virtual void presentSnackBar(FeedbackKind kind, const QString& message) { present(kind, message); }
    // Hides the message on screen, if any.
    virtual void dismiss() = 0;
};

// The global key of the root messenger: the presenter that the root view has
// installed, or none before the root view exists (messages are then dropped).
class ScaffoldMessengerKey {
public:
    FeedbackPresenter* currentState() const { return presenter_; }
    void attach(FeedbackPresenter* presenter) { presenter_ = presenter; }
    // Detaches `presenter` if it is the one attached.
    void detach(FeedbackPresenter* presenter);

private:
    FeedbackPresenter* presenter_ = nullptr;
};

inline ScaffoldMessengerKey appScaffoldMessengerKey;

// Short messages to the user from code without a screen of its own (the HTTP
// client above all): errors, warnings and information. Stateless; a message
// raised before the root view exists is dropped silently.
class AppFeedback {
public:
    void showError(const QString& message) const;
    void showWarning(const QString& message) const;
    void showInfo(const QString& message) const;
    // A screen's own confirmation or hint, at the bottom of the window in
    // every width (errors of the service stay toasts at the top).
    void showSnackBar(FeedbackKind kind, const QString& message) const;

    // Hides the visible toast or snack bar; the root view calls it on every
    // press in the window.
    static void dismiss();
};

} // namespace dovrenta

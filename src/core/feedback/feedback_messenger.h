#pragma once

#include "core/feedback/app_feedback.h"
#include "core/feedback/feedback_card.h"

#include <QObject>
#include <QPointer>

namespace dovrenta {

// The root view's messenger: shows AppFeedback messages over the root window,
// as a desktop toast at the top right (windows at least 900 logical pixels
// wide, 4 s) or as a floating snack bar at the bottom (5 s; in a window at
// least 900 px wide at most 640 px wide, centred). One message is visible at a time; a press anywhere in the
// window outside the message hides it. A message moves out of the way of a
// notice it is told to keep clear of (below it at the top, above it at the
// bottom). It installs itself under appScaffoldMessengerKey while it lives.
class FeedbackMessenger final : public QObject, public FeedbackPresenter {
    Q_OBJECT
public:
    static constexpr int desktopMinWidth = 900;
    static constexpr int snackBarMaxWidth = 640;

    explicit FeedbackMessenger(
        QWidget* root, FeedbackTextLookup lookup = {}, FeedbackMessageTranslation translation = {});
    ~FeedbackMessenger() override;

    void present(FeedbackKind kind, const QString& message) override;
    void presentSnackBar(FeedbackKind kind, const QString& message) override;
    void dismiss() override;

    FeedbackCard* currentToast() const { return toast_; }
    FeedbackCard* currentSnackBar() const { return snackBar_; }

    // Messages are placed so that they do not cover `notice` while it is shown.
    void keepClearOf(QWidget* notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString shownText(const QString& message) const;
    void showDesktopToast(FeedbackKind kind, const QString& message);
    void showSnackBar(FeedbackKind kind, const QString& message);
    void dismissDesktopToast();
    void hideSnackBar();
    void placeToast();
    void placeSnackBar();
    bool isInsideMessage(QObject* target) const;
    // The notice to keep clear of in `parent`'s coordinates; empty while hidden.
    QRect noticeArea(const QWidget* parent) const;

    QPointer<QWidget> root_;
    FeedbackTextLookup lookup_;
    FeedbackMessageTranslation translation_;
    QPointer<FeedbackCard> toast_;
    QPointer<FeedbackCard> snackBar_;
    QPointer<QWidget> notice_;
};

} // namespace dovrenta

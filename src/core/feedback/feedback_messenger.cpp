#include "core/feedback/feedback_messenger.h"

#include "core/feedback/root_navigator_key.h"
#include "core/utils/clock.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace dovrenta {

namespace {

constexpr std::chrono::milliseconds toastLife { 4000 };
constexpr std::chrono::milliseconds snackBarLife { 5000 };
constexpr int toastInset = 16;
constexpr int snackBarMargin = 14;
constexpr int noticeGap = 8;

QCoro::Task<> closeWhenDue(QPointer<FeedbackCard> card, std::chrono::milliseconds life)
{
    co_await Clock::current().sleep(life);
    if (card) {
        // The slot of a card that was replaced or closed meanwhile no longer holds it.
        Q_EMIT card->closeRequested();
    }
}

} // namespace

FeedbackMessenger::FeedbackMessenger(
    QWidget* root, FeedbackTextLookup lookup, FeedbackMessageTranslation translation)
    : QObject(root)
    , root_(root)
    , lookup_(std::move(lookup))
    , translation_(std::move(translation))
{
    appScaffoldMessengerKey.attach(this);
    // Sees the presses of the whole window and the resizes that move the messages.
    qApp->installEventFilter(this);
}

FeedbackMessenger::~FeedbackMessenger()
{
    appScaffoldMessengerKey.detach(this);
    delete toast_.data();
    delete snackBar_.data();
}

void FeedbackMessenger::present(FeedbackKind kind, const QString& message)
{
    if (!root_) {
        return;
    }
    if (root_->window()->width() >= desktopMinWidth) {
        showDesktopToast(kind, shownText(message));
    } else {
        showSnackBar(kind, shownText(message));
    }
}

void FeedbackMessenger::presentSnackBar(FeedbackKind kind, const QString& message)
{
    if (root_) {
        showSnackBar(kind, shownText(message));
    }
}

QString FeedbackMessenger::shownText(const QString& message) const
{
    return translation_ ? translation_(message) : message;
}

void FeedbackMessenger::keepClearOf(QWidget* notice)
{
    notice_ = notice;
}

void FeedbackMessenger::dismiss()
{
    hideSnackBar();
    dismissDesktopToast();
}

void FeedbackMessenger::showDesktopToast(FeedbackKind kind, const QString& message)
{
    dismissDesktopToast();
    hideSnackBar();
    QWidget* overlay = appRootNavigatorKey.currentWidget();
    if (overlay == nullptr) {
        showSnackBar(kind, message);
        return;
    }
    toast_ = new FeedbackCard(kind, message, FeedbackCard::Form::desktopToast, lookup_, overlay);
    connect(toast_, &FeedbackCard::closeRequested, this, [this, card = toast_] {
        if (toast_ == card) {
            dismissDesktopToast();
        }
    });
    placeToast();
    toast_->show();
    toast_->raise();
    closeWhenDue(toast_, toastLife);
}

void FeedbackMessenger::showSnackBar(FeedbackKind kind, const QString& message)
{
    dismissDesktopToast();
    hideSnackBar();
    snackBar_ = new FeedbackCard(kind, message, FeedbackCard::Form::snackBar, lookup_, root_);
    connect(snackBar_, &FeedbackCard::closeRequested, this, [this, card = snackBar_] {
        if (snackBar_ == card) {
            hideSnackBar();
        }
    });
    placeSnackBar();
    snackBar_->show();
    snackBar_->raise();
    closeWhenDue(snackBar_, snackBarLife);
}

void FeedbackMessenger::dismissDesktopToast()
{
    if (toast_) {
        toast_->hide();
        toast_->deleteLater();
    }
    toast_ = nullptr;
}

void FeedbackMessenger::hideSnackBar()
{
    if (snackBar_) {
        snackBar_->hide();
        snackBar_->deleteLater();
    }
    snackBar_ = nullptr;
}

void FeedbackMessenger::placeToast()
{
    QWidget* overlay = toast_->parentWidget();
    toast_->adjustSize();
    const int height = toast_->heightForWidth(FeedbackCard::toastWidth);
    QRect place(overlay->width() - toastInset - FeedbackCard::toastWidth, toastInset,
        FeedbackCard::toastWidth, height > 0 ? height : toast_->sizeHint().height());
    if (const QRect notice = noticeArea(overlay); notice.intersects(place)) {
        place.moveTop(notice.bottom() + 1 + noticeGap);
    }
    toast_->setGeometry(place);
}

void FeedbackMessenger::placeSnackBar()
{
    // Across a narrow window; in a wide one at most snackBarMaxWidth, centred.
    const int across = std::max(0, root_->width() - 2 * snackBarMargin);
    const int width = root_->width() >= desktopMinWidth ? std::min(across, snackBarMaxWidth) : across;
    const int preferred = snackBar_->heightForWidth(width);
    const int height = preferred > 0 ? preferred : snackBar_->sizeHint().height();
    QRect place((root_->width() - width) / 2, root_->height() - snackBarMargin - height, width, height);
    if (const QRect notice = noticeArea(root_); notice.intersects(place)) {
        place.moveBottom(notice.top() - 1 - noticeGap);
    }
    snackBar_->setGeometry(place);
}

QRect FeedbackMessenger::noticeArea(const QWidget* parent) const
{
    if (!notice_ || !notice_->isVisible()) {
        return {};
    }
    return { parent->mapFromGlobal(notice_->mapToGlobal(QPoint(0, 0))), notice_->size() };
}

bool FeedbackMessenger::isInsideMessage(QObject* target) const
{
    for (QObject* object = target; object != nullptr; object = object->parent()) {
        if (object == toast_.data() || object == snackBar_.data()) {
            return true;
        }
    }
    return false;
}

bool FeedbackMessenger::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
        if (toast_ && (watched == toast_->parentWidget() || watched == notice_.data())) {
            placeToast();
        }
        if (snackBar_ && (watched == root_.data() || watched == notice_.data())) {
            placeSnackBar();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin: {
        // A press anywhere in the root window, outside the message itself, hides it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (root_ && widget != nullptr && widget->window() == root_->window() && !isInsideMessage(watched)) {
            dismiss();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dovrenta

#include "moc_feedback_messenger.cpp"

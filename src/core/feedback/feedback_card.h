#pragma once

#include "core/feedback/app_feedback.h"
#include "core/feedback/feedback_glyphs.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QToolButton;

namespace dovrenta {

class FeedbackMessageText;

// Looks a text up by translation key, with the English fallback.
using FeedbackTextLookup = std::function<QString(const QString& key, const QString& fallback)>;
// The text shown for a message: the message itself, or its translation when it is one the application knows.
using FeedbackMessageTranslation = std::function<QString(const QString& message)>;

// One message on screen: a rounded card of the kind's colour with its icon,
// the message in bold white and the Copy (errors only) and Close buttons.
// A desktop toast is 360 wide and cuts the message after four lines; a snack
// bar shows the whole message, stacks its buttons and can be swiped away.
class FeedbackCard final : public QWidget {
    Q_OBJECT
public:
    enum class Form { desktopToast, snackBar };

    static constexpr int toastWidth = 360;

    FeedbackCard(FeedbackKind kind, QString message, Form form, const FeedbackTextLookup& lookup,
        QWidget* parent = nullptr);

    FeedbackKind kind() const { return kind_; }
    Form form() const { return form_; }
    const QString& message() const { return message_; }
    QToolButton* copyButton() const { return copyButton_; } // none unless an error
    QToolButton* closeButton() const { return closeButton_; }
    FeedbackMessageText* messageText() const { return text_; }

    static QColor colorOf(FeedbackKind kind);
    static FeedbackGlyph glyphOf(FeedbackKind kind);

Q_SIGNALS:
    // Close was pressed, or the snack bar was swiped away.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QToolButton* makeButton(const QString& label, FeedbackGlyph glyph, int side);

    FeedbackKind kind_;
    Form form_;
    QString message_;
    FeedbackMessageText* text_ = nullptr;
    QToolButton* copyButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    // Where a swipe of the snack bar began: the pointer's global x and the card's x.
    std::optional<std::pair<int, int>> swipeStart_;
};

} // namespace dovrenta

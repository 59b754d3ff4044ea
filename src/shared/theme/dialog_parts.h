#pragma once

#include "shared/theme/theme_style.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace dovrenta {

// A dialog in the theme's looks over `parent`: a rounded sheet surface without
// the window system's frame, 420 to 540 px wide, with a column layout with
// the theme's margins for its content. Escape closes it as a rejection.
QDialog* newThemedDialog(QWidget* parent, const char* objectName, const QString& title);

QLabel* dialogTitle(const QString& text);
QLabel* dialogMessage(const QString& text);
QPushButton* dialogButton(const QString& text, const char* objectName, ButtonStyle style);

// A question: its title and message, a text button that rejects and a filled
// default button that accepts, right-aligned under them. Without a reject
// label it is a notice with the accept button alone.
struct QuestionDialog {
    const char* objectName;
    QString title;
    QString message;
    const char* rejectName;
    QString rejectLabel;
    const char* acceptName;
    QString acceptLabel;
};
QDialog* newQuestionDialog(QWidget* parent, const QuestionDialog& question);
// Shows `question` over `context` and answers whether it was accepted; false
// at once when the context is gone.
QCoro::Task<bool> askQuestion(QPointer<QWidget> context, QuestionDialog question);

// Opens `dialog` window-modal and resumes with its result once it is finished;
// with QDialog::Rejected when it is destroyed before that. The dialog is
// deleted after it finished.
QCoro::Task<int> showDialog(QDialog* dialog);

} // namespace dovrenta

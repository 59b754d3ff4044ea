#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace dovrenta {

class AppTranslations;

// The top of a sheet: room for actions before the title, the title (large)
// with an optional muted line under it, room for actions after it, and a
// close button that closes the sheet without an answer.
class SheetHeader : public QWidget {
    Q_OBJECT

public:
    SheetHeader(const AppTranslations& texts, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // A muted line under the title; none when empty.
    void setSubtitle(const QString& text);

    QBoxLayout* leading() const { return leading_; }
    QBoxLayout* actions() const { return actions_; }
    QPushButton* closeButton() const { return close_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QBoxLayout* leading_;
    QBoxLayout* actions_;
    QPushButton* close_;
};

// A form field with its caption above it; the caption names the input for
// assistive tools and gives it the keyboard through its mnemonic.
QWidget* captionedField(const QString& caption, QWidget* input);

} // namespace dovrenta

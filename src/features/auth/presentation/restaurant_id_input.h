#pragma once

#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;

namespace dovrenta {

class AppTranslations;

// The eight-character restaurant ID as eight single-character boxes, kept in
// step with one text (the bound text) that the owner reads and sets.
//
// Typing or pasting into a box is cleaned (upper case, only A-Z and 0-9) and
// spread over the boxes from that box on, or from the first box when a whole
// ID of eight characters arrives; the focus follows the last character
// written. Backspace in an empty box clears the box before it. After every
// edit the bound text is the eight boxes joined in order, so an empty box in
// the middle shortens it. A text that the owner sets is shown cleaned in the
// boxes but kept as it is.
class RestaurantIdInput : public QWidget {
    Q_OBJECT

public:
    static constexpr int length = 8;

    explicit RestaurantIdInput(QWidget* parent = nullptr);

    // Upper-cased, without anything but A-Z and 0-9, at most eight characters.
    static QString clean(const QString& text);

    QString text() const { return boundText_; }
    // Sets the bound text from outside and shows it in the boxes.
    void setText(const QString& text);

    // Off: every box is read-only and Backspace stays in its box.
    void setInputEnabled(bool enabled);
    bool isInputEnabled() const { return inputEnabled_; }
    // Shown under the boxes in place of the guidance line while set.
    void setErrorText(const std::optional<QString>& error);
    // Shows the title and the guidance line in the selected language.
    void retranslate(const AppTranslations& texts);

    QLineEdit* box(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
    // The first empty box, or the last one when all are filled.
    QLineEdit* firstOpenBox() const;

Q_SIGNALS:
    // The user changed the bound text.
    void textEdited(const QString& text);
    // Enter in any box.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void boxEdited(int index, const QString& typed);
    void writeBack();
    void mirror();
    void applyStyle();
    int indexOf(const QObject* box) const;

    std::array<QLineEdit*, length> boxes_ {};
    QLabel* title_;
    QLabel* separator_;
    QLabel* message_;
    QString guidance_;
    QString boundText_;
    bool inputEnabled_ = true;
    std::optional<QString> error_;
};

} // namespace dovrenta

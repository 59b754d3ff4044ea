#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QKeyEvent;
class QLineEdit;
class QVariantAnimation;

namespace dovrenta {

// The one-time code input: a hidden one-line input that holds up to six
// digits, under a row of six boxes that show them. The box of the next digit
// is marked with a thicker primary border; with six digits none is. A press
// anywhere on the boxes gives the keyboard to the hidden input.
class OtpCodeBoxes : public QWidget {
    Q_OBJECT

public:
    static constexpr int length = 6;
    static constexpr int boxHeight = 58;
    static constexpr int boxGap = 7;
    static constexpr int markAnimationMs = 120;

    explicit OtpCodeBoxes(QWidget* parent = nullptr);

    // The digits entered, at most six.
    const QString& code() const { return code_; }
    // The index of the marked box, or -1 when all six digits are entered.
    int markedIndex() const { return code_.size() < length ? int(code_.size()) : -1; }

    // Empties the code.
    void clear();
    // Gives the keyboard to the hidden input.
    void focusInput();
    // Hands a key press made elsewhere on the screen to the hidden input, when
    // it is one the input takes (a digit, an erase or paste); true if it was.
    bool takeKeyPress(QKeyEvent* event);

    QLineEdit* input() const { return input_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void codeChanged(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followInput(const QString& text);
    void animateMarks();

    QLineEdit* input_;
    QString code_;
    // How far each box has turned to the marked look, 0 to 1.
    std::array<qreal, length> marks_ {};
    std::array<QVariantAnimation*, length> animations_ {};
};

} // namespace dovrenta

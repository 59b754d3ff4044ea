#pragma once

#include <QWidget>

namespace dovrenta {

// Word-wrapped message text in `color` that shows at most `maxLines` lines
// (0: all) and ends a cut text with an ellipsis. Its height follows its width.
class FeedbackMessageText final : public QWidget {
    Q_OBJECT
public:
    FeedbackMessageText(QString text, int maxLines, QColor color, QWidget* parent = nullptr);

    // The lines as they are shown at the current width.
    QStringList visibleLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;

    QString text_;
    int maxLines_;
    QColor color_;
};

} // namespace dovrenta

#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace dovrenta {

// A row of exclusive choices shown as chips, each standing for a value: the
// chip of the current value is checked, none while the value is none of them.
// Picking a chip makes its value the current one and emits valueChanged.
class SegmentedChoice : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    QAbstractButton* addChoice(const QString& value, const QIcon& icon = QIcon());
    // The chip of `value`, or null.
    QAbstractButton* choice(const QString& value) const;

    const QString& value() const { return value_; }
    void setValue(const QString& value);

Q_SIGNALS:
    void valueChanged(const QString& value);

protected:
    // The arrow keys move the keyboard to the chip before or after, over the
    // ones that cannot be chosen now, and stay in the row; they choose nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* group_;
    QHBoxLayout* row_;
    QString value_;
};

} // namespace dovrenta

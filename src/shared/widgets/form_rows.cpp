#include "shared/widgets/form_rows.h"

#include "shared/theme/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

QLabel* textLabel(TextStyle style, TextTone tone)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* fieldLabel()
{
    return textLabel(TextStyle::labelLarge);
}

QWidget* labeledField(QLabel* label, QWidget* field, QLabel* helper)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    if (helper) {
        setTextStyle(helper, TextStyle::bodySmall, TextTone::variant);
        helper->setTextFormat(Qt::PlainText);
        helper->setWordWrap(true);
        column->addWidget(helper);
    }
    return box;
}

QWidget* trailingRow(QWidget* widget)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(widget);
    return row;
}

} // namespace dovrenta

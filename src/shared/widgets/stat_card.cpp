/*
 * Stacks an icon, a caption and a figure in the column inherited from SurfaceCard. The label is
 * kept as it was given while the caption widget holds its translation, so retranslate() can run
 * again for another language. The value is shown as it is and changes only through setValue().
 */
#include "shared/widgets/stat_card.h"

#include "shared/theme/theme_style.h"
#include "shared/widgets/icon_box.h"
#include "shared/widgets/label_translation.h"
#include "shared/widgets/shrink_to_fit_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

StatCard::StatCard(const AppTranslations& texts, QString label, QString value, AppIcon icon, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , label_(std::move(label))
    , labelView_(new QLabel)
    , valueView_(new ShrinkToFitLabel(value))
{
    setTextStyle(labelView_, TextStyle::bodySmall, TextTone::variant);
    labelView_->setTextFormat(Qt::PlainText);
    labelView_->setWordWrap(true);
    setTextStyle(valueView_, TextStyle::headlineSmall);

    QVBoxLayout* column = contentLayout();
    column->setSpacing(4);
    column->addWidget(new IconBox(icon), 0, Qt::AlignLeft);
    column->addSpacing(ThemeMetrics::spacing);
    // A card taller than its content keeps the icon at the top and the figure at the bottom.
    column->addStretch(1);
    column->addWidget(labelView_);
    column->addWidget(valueView_);
    // Fills the caption for the first time, so construction and a later language change share one
    // path.
    retranslate(texts);
}

void StatCard::setValue(const QString& value)
{
    valueView_->setText(value);
}

void StatCard::retranslate(const AppTranslations& texts)
{
    // Starts from the stored label, not from the shown text, which may already be translated.
    labelView_->setText(translatedLabel(texts, QStringLiteral("stat"), label_));
}

QString StatCard::shownLabel() const
{
    return labelView_->text();
}

QString StatCard::shownValue() const
{
    return valueView_->text();
}

} // namespace dovrenta

#include "moc_stat_card.cpp"

/*
 * Stacks a title over a subtitle, with an optional widget at the right, and keeps the English
 * labels so that retranslate can look both up again in another language.
 */
#include "shared/widgets/section_header.h"

#include "shared/theme/theme_style.h"
#include "shared/widgets/label_translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {
const QString sectionHeaderPrefix = QStringLiteral("section");
}

SectionHeader::SectionHeader(
    const AppTranslations& texts, QString title, QString subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , subtitle_(std::move(subtitle))
    , titleLabel_(new QLabel)
    , subtitleLabel_(new QLabel)
{
    setTextStyle(titleLabel_, TextStyle::titleMedium);
    setTextStyle(subtitleLabel_, TextStyle::bodySmall, TextTone::variant);
    for (QLabel* label : { titleLabel_, subtitleLabel_ }) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(titleLabel_);
    column->addWidget(subtitleLabel_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeMetrics::spacing * 2);
    row->addLayout(column, 1);
    if (trailing) {
        row->addWidget(trailing, 0, Qt::AlignBottom);
    }
    // Runs last because it may show the subtitle: before the layouts give the label a parent,
    // setVisible(true) would open it as a window of its own.
    retranslate(texts);
}

void SectionHeader::retranslate(const AppTranslations& texts)
{
    titleLabel_->setText(translatedLabel(texts, sectionHeaderPrefix, title_));
    subtitleLabel_->setText(translatedLabel(texts, sectionHeaderPrefix, subtitle_));
    // An empty subtitle hides its label, so it takes neither height nor the 2 px spacing; the test
    // reads the English source, not the translation.
    subtitleLabel_->setVisible(!subtitle_.isEmpty());
}

QString SectionHeader::shownTitle() const
{
    return titleLabel_->text();
}

QString SectionHeader::shownSubtitle() const
{
    return subtitleLabel_->text();
}

} // namespace dovrenta

#include "moc_section_header.cpp"

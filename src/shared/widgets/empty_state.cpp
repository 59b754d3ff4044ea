#include "shared/widgets/empty_state.h"

#include "shared/theme/theme_style.h"
#include "shared/widgets/label_translation.h"
#include "shared/widgets/themed_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace dovrenta {

namespace {
const QString emptyStatePrefix = QStringLiteral("empty");
constexpr int iconSize = 42;
constexpr int verticalSpace = 40;
} // namespace

EmptyState::EmptyState(
    const AppTranslations& texts, QString title, QString message, AppIcon icon, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , message_(std::move(message))
    , column_(new QVBoxLayout(this))
    , titleLabel_(new QLabel)
    , messageLabel_(new QLabel)
{
    setTextStyle(titleLabel_, TextStyle::titleMedium);
    setTextStyle(messageLabel_, TextStyle::bodyMedium, TextTone::variant);
    for (QLabel* label : { titleLabel_, messageLabel_ }) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
    }

    column_->setContentsMargins(
        ThemeMetrics::spacing * 3, verticalSpace, ThemeMetrics::spacing * 3, verticalSpace);
    column_->setSpacing(ThemeMetrics::spacing);
    column_->addWidget(new ThemedIcon(icon, iconSize, &ThemeColors::primary), 0, Qt::AlignHCenter);
    column_->addSpacing(ThemeMetrics::spacing / 2);
    column_->addWidget(titleLabel_);
    column_->addWidget(messageLabel_);
    retranslate(texts);
}

void EmptyState::retranslate(const AppTranslations& texts)
{
    titleLabel_->setText(translatedLabel(texts, emptyStatePrefix, title_));
    messageLabel_->setText(translatedLabel(texts, emptyStatePrefix, message_));
}

void EmptyState::setTexts(const AppTranslations& texts, QString title, QString message)
{
    title_ = std::move(title);
    message_ = std::move(message);
    retranslate(texts);
}

QString EmptyState::shownTitle() const
{
    return titleLabel_->text();
}

QString EmptyState::shownMessage() const
{
    return messageLabel_->text();
}

} // namespace dovrenta

#include "moc_empty_state.cpp"

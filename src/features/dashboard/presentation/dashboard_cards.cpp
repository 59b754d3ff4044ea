/*
 * Provides two cards for a dashboard without figures to show: one reports a failed load, the other
 * stands in with plain blocks. Neither loads anything. The error card passes a press of its button
 * on as retryRequested and leaves the rest to the listener. Its title and button text come from
 * retranslate and its detail from setMessage, so both calls are needed to fill it.
 */
#include "features/dashboard/presentation/dashboard_cards.h"

#include "core/localization/app_translations.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/themed_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// A rounded block in a muted surface colour of the theme in force.
class PlaceholderBlock : public QWidget {
public:
    // A width of 0 means "as wide as the layout allows": (40, 40) stays a square, while (0, 12)
    // becomes a bar 12 pixels high across the card.
    PlaceholderBlock(int width, int height)
        : size_(width, height)
    {
        setFixedHeight(height);
        setSizePolicy(width > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // A fixed width follows this hint, so a block asked to be 1 to 23 pixels wide would come out
    // at 24.
    QSize sizeHint() const override { return { std::max(size_.width(), 24), size_.height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint, so a repaint after a theme change picks up the new colour.
        painter.setBrush(ThemeColors::of(this).surfaceContainerHighest);
        painter.drawRoundedRect(rect(), 8, 8);
    }

private:
    QSize size_;
};

} // namespace

DashboardErrorCard::DashboardErrorCard(QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , title_(new QLabel)
    , message_(new QLabel)
    , retry_(new QPushButton)
{
    setObjectName(QStringLiteral("dashboardErrorCard"));
    setTextStyle(title_, TextStyle::titleSmall);
    setTextStyle(message_, TextStyle::bodySmall, TextTone::variant);
    for (QLabel* label : { title_, message_ }) {
        // Stops QLabel from detecting rich text: a message containing markup is shown literally.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    retry_->setObjectName(QStringLiteral("dashboardRetry"));
    setButtonStyle(retry_, ButtonStyle::text);
    // Keeps the button from growing past its hint, so the texts, with stretch 1, get the spare
    // width.
    retry_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setSpacing(ThemeMetrics::spacing * 2);
    row->addWidget(new ThemedIcon(AppIcon::syncProblem, 28, &ThemeColors::error), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    connect(retry_, &QPushButton::clicked, this, &DashboardErrorCard::retryRequested);
}

void DashboardErrorCard::setMessage(const QString& message)
{
    message_->setText(message);
    // An empty message hides its label, so no blank line is left under the title; the next message
    // with text brings it back.
    message_->setVisible(!message.isEmpty());
}

void DashboardErrorCard::retranslate(const AppTranslations& texts)
{
    title_->setText(texts.t("dashboard.error.load", "Could not load dashboard"));
    retry_->setText(texts.t("common.retry", "Retry"));
}

QString DashboardErrorCard::shownTitle() const
{
    return title_->text();
}

QString DashboardErrorCard::shownMessage() const
{
    return message_->text();
}

PlaceholderStatCard::PlaceholderStatCard(QWidget* parent)
    : SurfaceCard(nullptr, parent)
{
    setObjectName(QStringLiteral("dashboardPlaceholderCard"));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(ThemeMetrics::spacing);
    column->addWidget(new PlaceholderBlock(40, 40), 0, Qt::AlignLeft);
    // In a card taller than its blocks, the spare height goes here: the square stays at the top
    // and the two bars at the bottom.
    column->addStretch(1);
    column->addWidget(new PlaceholderBlock(0, 12));
    column->addWidget(new PlaceholderBlock(0, 24));
}

} // namespace dovrenta

#include "moc_dashboard_cards.cpp"

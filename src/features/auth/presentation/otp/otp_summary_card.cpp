#include "features/auth/presentation/otp/otp_summary_card.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/painted_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int tileSize = 56;
constexpr int tileRadius = 16;
constexpr int tileGlyph = 28;

// The square in the primary colour with the opened-mail icon.
class MailTile : public QWidget {
public:
    explicit MailTile(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(tileSize, tileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        const int offset = (tileSize - tileGlyph) / 2;
        painter.drawPixmap(QRect(offset, offset, tileGlyph, tileGlyph),
            AppIcons::pixmap(AppIcon::mailOpen, colors.onPrimary, tileGlyph, devicePixelRatioF()));
    }
};

} // namespace

// A small rounded badge with one line of text in the primary-container colours.
class RoleBadge : public QWidget {
public:
    explicit RoleBadge(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFont(paintedFont(this, 11, QFont::Bold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        text_ = text;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(text_) + 2 * padding, metrics.height() + 6 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeColors& colors = ThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primaryContainer);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(colors.onPrimaryContainer);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    static constexpr int padding = 9;
    QString text_;
};

OtpSummaryCard::OtpSummaryCard(QWidget* parent)
    : QWidget(parent)
    , badge_(new RoleBadge)
    , title_(new QLabel)
    , sentLine_(new QLabel)
    , number_(new QLabel)
{
    setObjectName(QStringLiteral("otpSummaryCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(16);

    auto* tileColumn = new QVBoxLayout;
    tileColumn->setSpacing(8);
    tileColumn->addWidget(new MailTile, 0, Qt::AlignHCenter);
    tileColumn->addWidget(badge_, 0, Qt::AlignHCenter);
    tileColumn->addStretch(1);
    row->addLayout(tileColumn);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (QLabel* label : { title_, sentLine_, number_ }) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    title_->setObjectName(QStringLiteral("otpSummaryTitle"));
    setTextStyle(title_, TextStyle::titleMedium);
    setTextStyle(sentLine_, TextStyle::bodyMedium, TextTone::variant);
    setTextStyle(number_, TextStyle::labelLarge);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    badge_->hide();
}

void OtpSummaryCard::setContent(const Content& content)
{
    showRecordText(title_, content.title);
    sentLine_->setText(content.sentLine);
    number_->setText(content.number);
    badge_->setText(content.roleLabel.value_or(QString()));
    badge_->setVisible(content.roleLabel.has_value());
}

QString OtpSummaryCard::roleBadgeText() const
{
    return badge_->isVisibleTo(this) ? badge_->text() : QString();
}

void OtpSummaryCard::paintEvent(QPaintEvent*)
{
    const ThemeColors& colors = ThemeColors::of(this);
    QColor tint = colors.primary;
    tint.setAlphaF(colors.isDark() ? 0.14f : 0.07f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), ThemeMetrics::cardRadius, ThemeMetrics::cardRadius);
}

} // namespace dovrenta

#include "moc_otp_summary_card.cpp"

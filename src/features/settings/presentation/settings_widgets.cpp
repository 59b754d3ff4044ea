/*
 * Supplies small pieces for the settings views: an error box with an optional retry action, a
 * progress ring, and a pair of widgets that turns from a column into a row. The error box keeps
 * its action in onRetry_, which showMessage() replaces on every call, while the button's one
 * connection looks it up at click time. Its background is read from the theme on each paint, but
 * the text and symbol colours are baked in by applyColors() and must be redone when the palette
 * changes.
 */
#include "features/settings/presentation/settings_widgets.h"

#include "core/localization/app_translations.h"
#include "core/localization/failure_text.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

namespace dovrenta {

namespace {

// Lays its two children side by side from a width on, else one below the other.
class PairedFields : public QWidget {
public:
    PairedFields(QWidget* first, QWidget* second, int wideWidth)
        : wideWidth_(wideWidth)
        , layout_(new QBoxLayout(QBoxLayout::TopToBottom, this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(12);
        layout_->addWidget(first, 1);
        layout_->addWidget(second, 1);
    }

protected:
    // The widget's own new width decides, not the window's: with a wideWidth of 620, 620 px gives
    // a row and 619 px a column.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const auto direction
            = event->size().width() >= wideWidth_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction) {
            layout_->setDirection(direction);
        }
    }

private:
    int wideWidth_;
    QBoxLayout* layout_;
};

} // namespace

SettingsInlineError::SettingsInlineError(QWidget* parent)
    : QWidget(parent)
    , symbol_(new QLabel)
    , message_(new QLabel)
    , retry_(new QPushButton)
{
    setObjectName(QStringLiteral("settingsInlineError"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    message_->setWordWrap(true);
    // The message can carry failure text, so plain text keeps any markup in it from being
    // interpreted.
    message_->setTextFormat(Qt::PlainText);
    row->addWidget(message_, 1);
    setButtonStyle(retry_, ButtonStyle::text);
    retry_->setObjectName(QStringLiteral("settingsRetry"));
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    connect(retry_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a click without an action is ignored.
        if (onRetry_) {
            onRetry_();
        }
    });
    applyColors();
}

void SettingsInlineError::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
}

void SettingsInlineError::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColors::of(this).errorContainer);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void SettingsInlineError::applyColors()
{
    const ThemeColors& colors = ThemeColors::of(this);
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onErrorContainer.name()));
    update();
    // The colour and the pixel ratio are drawn into the pixmap, so a theme change needs a new one.
    symbol_->setPixmap(AppIcons::pixmap(AppIcon::error, colors.onErrorContainer, 20, devicePixelRatioF()));
}

void SettingsInlineError::showMessage(
    const QString& message, const QString& retryLabel, std::function<void()> retry)
{
    message_->setText(message);
    retry_->setText(retryLabel);
    // The action is tested before the move below, which may leave `retry` empty.
    retry_->setVisible(bool(retry));
    onRetry_ = std::move(retry);
}

void SettingsInlineError::showFailure(const AppTranslations& texts, const QString& heading,
    std::exception_ptr error, std::function<void()> retry)
{
    showMessage(
        heading + u'\n' + failureText(texts, error), texts.t("common.retry", "Retry"), std::move(retry));
}

QString SettingsInlineError::message() const
{
    return message_->text();
}

QWidget* loadingRing()
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    return box;
}

QWidget* pairedFields(QWidget* first, QWidget* second, int wideWidth)
{
    return new PairedFields(first, second, wideWidth);
}

} // namespace dovrenta

#include "moc_settings_widgets.cpp"

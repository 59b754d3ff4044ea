/*
 * Shows the day's POS figures as three cards, or in their place a busy bar or an error card with a
 * retry button. PosReportStats keeps all three views in one column and showReport makes exactly
 * one visible. Nothing is loaded here: a click on retry travels from the error card through
 * PosReportStats as a signal, and the owner answers by calling showReport with the new state.
 * Texts are set only during showReport, so a change of language also needs that call.
 */
#include "features/pos/presentation/pos_report_stats.h"

#include "core/localization/app_translations.h"
#include "core/localization/failure_text.h"
#include "core/localization/money_text.h"
#include "features/pos/application/pos_failure_text.h"
#include "features/pos/presentation/widget_pos_interactions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_box.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace dovrenta {

// The labels and the button are created without a parent; adding them to the card's layouts gives
// them one, and with it an owner. The button has no text until retranslate runs.
PosErrorCard::PosErrorCard(QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , title_(new QLabel)
    , message_(new QLabel)
    , retry_(new QPushButton(AppIcons::icon(AppIcon::refresh, &ThemeColors::primary), QString()))
{
    setObjectName(QStringLiteral("posErrorCard"));
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::error, ThemeColors::of(this).error, 22, devicePixelRatioF()));
    head->addWidget(icon);
    setTextStyle(title_, TextStyle::titleMedium, TextTone::error);
    title_->setWordWrap(true);
    head->addWidget(title_, 1);
    contentLayout()->addLayout(head);
    setTextStyle(message_, TextStyle::bodyMedium);
    message_->setWordWrap(true);
    // Lets the user select the message and copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentLayout()->addWidget(message_);
    retry_->setObjectName(QStringLiteral("posTryAgain"));
    setButtonStyle(retry_, ButtonStyle::outlined);
    retry_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    contentLayout()->addWidget(retry_, 0, Qt::AlignLeft);
    connect(retry_, &QPushButton::clicked, this, &PosErrorCard::retryRequested);
}

void PosErrorCard::setFailure(
    const QString& where, const QString& title, std::exception_ptr error, const AppTranslations& texts)
{
    // The same failure can be shown again, for instance on a redraw, and is logged only the first
    // time. The pointers compare equal only for the same exception object, so a retry that fails
    // with a newly thrown exception is logged again. Holding the pointer also keeps that object
    // alive for the next comparison.
    if (error != failure_) {
        logShownFailure(where, error);
        failure_ = error;
    }
    const PosText posText = friendlyPosError(describeException(error));
    title_->setText(title);
    // Only an unexpected response takes the POS wording; other failures are worded by failureText
    // from the exception itself.
    message_->setText(posText.key == u"pos.error.unexpected_response" ? shownText(texts, posText)
                                                                      : failureText(texts, error));
}

void PosErrorCard::retranslate(const AppTranslations& texts)
{
    retry_->setText(texts.t("common.try_again", "Try again"));
}

QString PosErrorCard::shownTitle() const
{
    return title_->text();
}

QString PosErrorCard::shownMessage() const
{
    return message_->text();
}

// Members are initialised in the order of their declaration, and figureRow_ is installed on
// figures_, so figures_ must stay declared before it.
PosReportStats::PosReportStats(QWidget* parent)
    : QWidget(parent)
    , loading_(new QWidget)
    , error_(new PosErrorCard)
    , figures_(new QWidget)
    , figureRow_(new QBoxLayout(QBoxLayout::LeftToRight, figures_))
{
    setObjectName(QStringLiteral("posReportStats"));
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->setContentsMargins(0, 8, 0, 8);
    auto* bar = new QProgressBar;
    // An empty range makes Qt draw a moving busy bar instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    loadingColumn->addWidget(bar);
    loadingColumn->addStretch(1);
    figureRow_->setContentsMargins(0, 0, 0, 0);
    figureRow_->setSpacing(12);
    // The order is that of the figures in showReport: sales, bills, tax. One card is made per
    // icon.
    const std::array<AppIcon, 3> icons { AppIcon::payments, AppIcon::receiptLong, AppIcon::wallet };
    for (const AppIcon icon : icons) {
        auto* card = new SurfaceCard;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new IconBox(icon));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        Figure figure { new ElidedLabel, new ElidedLabel };
        setTextStyle(figure.label, TextStyle::bodySmall, TextTone::variant);
        setTextStyle(figure.value, TextStyle::titleLarge);
        texts->addWidget(figure.label);
        texts->addWidget(figure.value);
        row->addLayout(texts, 1);
        card->contentLayout()->addLayout(row);
        // Equal stretch shares the row's width evenly among the cards.
        figureRow_->addWidget(card, 1);
        cards_.append(figure);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* state : { loading_, static_cast<QWidget*>(error_), figures_ }) {
        column->addWidget(state);
    }
    // Until the first showReport the widget counts as loading.
    showOnly(loading_);
    connect(error_, &PosErrorCard::retryRequested, this, &PosReportStats::retryRequested);
}

void PosReportStats::showReport(const AsyncValue<PosDailyReport>& report, const AppTranslations& texts)
{
    // Done before any branch, so the retry button has its text by the time the error card can
    // appear.
    error_->retranslate(texts);
    // Checked before the value, so an error is shown even if the report still holds one.
    if (report.hasError()) {
        error_->setFailure(QStringLiteral("POS summary"),
            texts.t("pos.summary.error.load", "Could not load POS summary"), report.error(), texts);
        showOnly(error_);
        return;
    }
    const PosDailyReport* loaded = report.valueOrNull();
    // Neither an error nor a value means the report is still on its way.
    if (!loaded) {
        showOnly(loading_);
        return;
    }
    const std::array<std::pair<QString, QString>, 3> figures { {
        { texts.t("pos.stats.today_sales", "Today sales"), moneyText(texts, loaded->grossSales) },
        { texts.t("pos.stats.bills", "Bills"), countText(texts, loaded->billCount) },
        { texts.t("pos.stats.tax", "Tax"), moneyText(texts, loaded->taxTotal) },
    } };
    // Cards and figures are matched by index, so a fourth icon in the constructor needs a fourth
    // figure here, or this would read past the array.
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        cards_[i].label->setText(figures[i].first);
        cards_[i].value->setText(figures[i].second);
    }
    showOnly(figures_);
}

// Expects one of the three views; any other widget would leave all of them hidden.
void PosReportStats::showOnly(QWidget* state)
{
    for (QWidget* each : { loading_, static_cast<QWidget*>(error_), figures_ }) {
        each->setVisible(each == state);
    }
}

bool PosReportStats::isInOneRow() const
{
    // Reads the direction set by the last resize; before the first one it is the single row given
    // at construction.
    return figureRow_->direction() == QBoxLayout::LeftToRight;
}

// Returns label and value pairs in card order from the last loaded report, even while the busy bar
// or the error is on view.
QList<std::pair<QString, QString>> PosReportStats::shownFigures() const
{
    QList<std::pair<QString, QString>> shown;
    for (const Figure& figure : cards_) {
        shown.append({ figure.label->text(), figure.value->text() });
    }
    return shown;
}

void PosReportStats::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width is already the new one here. At exactly rowWidth the cards still stand side by
    // side; one pixel less stacks them.
    figureRow_->setDirection(width() >= rowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace dovrenta

#include "moc_pos_report_stats.cpp"

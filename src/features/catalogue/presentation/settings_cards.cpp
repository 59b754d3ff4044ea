/*
 * Builds and clears the rows of cards in the settings lists, and switches a tab between its
 * loading, failure and content pages. A tab passes each new state to follow(), which picks the
 * page and returns the data to build cards from, or null when there is none to show. Before
 * building the cards again, clearSettingsCards() has to empty the layout, since addSettingsCard()
 * only appends.
 */
#include "features/catalogue/presentation/settings_cards.h"

#include "core/localization/app_translations.h"
#include "core/localization/failure_text.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

SettingsCard addSettingsCard(QVBoxLayout* rows, AppIcon icon, const QString& title, const QString& subtitle,
    const QString& editTooltip, bool selectable, QWidget* badge)
{
    auto* tile = new ChoiceTile(icon, title, subtitle);
    // The tile is not disabled, which would also change how it is drawn; it only lets mouse events
    // through and stays out of the tab order.
    if (!selectable) {
        tile->setFocusPolicy(Qt::NoFocus);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* edit = catalogue_widgets::iconButton(AppIcon::edit, editTooltip);
    if (editTooltip.isEmpty()) {
        edit->setAccessibleName(title);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(tile, 1);
    if (badge) {
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    row->addWidget(edit, 0, Qt::AlignVCenter);
    rows->addLayout(row);
    return { tile, edit };
}

void clearSettingsCards(QVBoxLayout* rows, QList<SettingsCard>& cards)
{
    // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here. For a card row the item is the row layout itself, emptied
    // first.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    // The entries point at widgets deleted above, so they must not outlive them.
    cards.clear();
}

SettingsDataStack::SettingsDataStack(QWidget* content, std::function<void()> retry, QWidget* parent)
    : QStackedWidget(parent)
    , loading_(new QWidget)
    , failure_(new QWidget)
    , message_(new QLabel)
    , retry_(new QPushButton)
    , content_(content)
{
    auto* spinner = new QVBoxLayout(loading_);
    spinner->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    message_->setObjectName(QStringLiteral("settingsDataMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(message_, TextStyle::bodyMedium, TextTone::error);
    retry_->setObjectName(QStringLiteral("settingsDataRetry"));
    setButtonStyle(retry_, ButtonStyle::tonal);
    connect(retry_, &QPushButton::clicked, this, std::move(retry));
    auto* failure = new QVBoxLayout(failure_);
    failure->addWidget(message_);
    failure->addWidget(retry_, 0, Qt::AlignHCenter);
    failure->addStretch(1);
    // The first page added becomes the current one, so the spinner shows until follow() is called.
    // Adding `content` makes the stack its parent and owner.
    addWidget(loading_);
    addWidget(failure_);
    addWidget(content_);
}

void SettingsDataStack::retranslate(const AppTranslations& texts)
{
    retry_->setText(texts.t("common.retry", "Retry"));
}

// The returned pointer leads into data_, so it outlasts `settings` but must not be kept past the
// next call.
const CatalogueSettingsData* SettingsDataStack::follow(
    const AppTranslations& texts, const AsyncValue<CatalogueSettingsData>& settings)
{
    // Three cases: a value replaces the data, loading without a value leaves the old data in
    // place, and anything else drops it, so a failure hides content shown before.
    if (settings.hasValue()) {
        data_ = settings.value();
    } else if (!settings.isLoading()) {
        data_.reset();
    }
    if (data_) {
        setCurrentWidget(content_);
        return &*data_;
    }
    message_->setText(failureText(texts, settings.error()));
    setCurrentWidget(settings.hasError() ? failure_ : loading_);
    return nullptr;
}

} // namespace dovrenta

#include "moc_settings_cards.cpp"

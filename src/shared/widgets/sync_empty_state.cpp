/*
 * Adds a last-sync line to the column of the inherited empty state. The texts, the sync state and
 * the offline flag are all kept, because a change of one of them rebuilds the line from the three
 * through updateLastSynced().
 */
#include "shared/widgets/sync_empty_state.h"

#include "shared/theme/theme_style.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

QString lastSyncedText(const AppTranslations& texts, const ResourceSyncState& syncState)
{
    // A missing time and an invalid one both count as never synced.
    if (!syncState.lastSyncedAt || !syncState.lastSyncedAt->isValid()) {
        return texts.t("sync.last_synced.never", "Last synced: never");
    }
    // The month's name in the selected language.
    const QString time
        = texts.locale().toString(syncState.lastSyncedAt->toLocalTime(), QStringLiteral("dd MMM, hh:mm AP"));
    // The placeholder is filled in after the lookup, so a translation can put the time anywhere,
    // as in "Last synced: 05 Mar, 02:07 PM".
    return texts.t("sync.last_synced.at", "Last synced: {time}").replace(QLatin1String("{time}"), time);
}

} // namespace

SyncEmptyState::SyncEmptyState(const AppTranslations& texts, QString title, QString message,
    ResourceSyncState syncState, bool offline, AppIcon icon, QWidget* parent)
    : EmptyState(texts, std::move(title), std::move(message), icon, parent)
    , texts_(texts)
    , syncState_(std::move(syncState))
    , offline_(offline)
    , lastSyncedLabel_(new QLabel)
{
    setTextStyle(lastSyncedLabel_, TextStyle::bodySmall, TextTone::variant);
    lastSyncedLabel_->setAlignment(Qt::AlignHCenter);
    lastSyncedLabel_->setWordWrap(true);
    lastSyncedLabel_->setTextFormat(Qt::PlainText);
    column()->addWidget(lastSyncedLabel_);
    updateLastSynced();
}

void SyncEmptyState::setSyncState(const ResourceSyncState& syncState, bool offline)
{
    syncState_ = syncState;
    offline_ = offline;
    updateLastSynced();
}

void SyncEmptyState::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    EmptyState::retranslate(texts);
    updateLastSynced();
}

QString SyncEmptyState::shownLastSynced() const
{
    // isHidden() tells whether the label itself was hidden, so the text is reported even before
    // the window is shown; isVisible() would still be false then.
    return lastSyncedLabel_->isHidden() ? QString() : lastSyncedLabel_->text();
}

void SyncEmptyState::updateLastSynced()
{
    lastSyncedLabel_->setText(offline_ ? lastSyncedText(texts_, syncState_) : QString());
    lastSyncedLabel_->setVisible(offline_);
}

} // namespace dovrenta

#include "moc_sync_empty_state.cpp"

#pragma once

#include "core/offline/queue_summary.h"
#include "shared/widgets/surface_card.h"

#include <functional>

class QPushButton;

namespace dovrenta {

class AppTranslations;

// The "Changes waiting" card of the profile page: a line for the signed-in
// member's own queued writes and one for each other member's, with Discard
// for the member's refused writes and, where `othersDiscardable`, for the
// others' writes. `onDiscard` gets the writes to drop.
class ProfileQueueCard : public SurfaceCard {
    Q_OBJECT

public:
    ProfileQueueCard(const AppTranslations& texts, const QueueSummary& queue, bool othersDiscardable,
        std::function<void(QList<QueuedWrite>)> onDiscard, QWidget* parent = nullptr);

    // The lines as shown, top to bottom.
    QStringList shownLines() const;
    // None where the card offers no such discard.
    QPushButton* discardRefusedButton() const { return discardRefused_; }
    QPushButton* discardOthersButton() const { return discardOthers_; }

private:
    QPushButton* discardRefused_ = nullptr;
    QPushButton* discardOthers_ = nullptr;
};

} // namespace dovrenta

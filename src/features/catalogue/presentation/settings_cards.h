#pragma once

#include "core/state/async_value.h"
#include "features/catalogue/data/catalogue_settings_models.h"
#include "shared/theme/app_icons.h"

#include <QList>
#include <QStackedWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class AppTranslations;
class ChoiceTile;

// One card of the routing and kitchen lists: the tile and its edit button.
struct SettingsCard {
    ChoiceTile* tile = nullptr;
    QToolButton* edit = nullptr;
};

// Appends a card to `rows`: the tile, then `badge` when given, then the edit
// button with `editTooltip` (its accessible name the title when there is no
// tooltip). A tile that only shows takes neither focus nor clicks.
SettingsCard addSettingsCard(QVBoxLayout* rows, AppIcon icon, const QString& title, const QString& subtitle,
    const QString& editTooltip, bool selectable, QWidget* badge = nullptr);
// Removes and deletes every card of `rows`.
void clearSettingsCards(QVBoxLayout* rows, QList<SettingsCard>& cards);

// The kitchens and categories as a tab shows them: a spinner while the first
// answer loads, the failure's text centred (no retry), else the content.
class SettingsDataStack : public QStackedWidget {
    Q_OBJECT

public:
    // `retry`: what the failure's Retry button does.
    SettingsDataStack(QWidget* content, std::function<void()> retry, QWidget* parent = nullptr);

    // The data to show, kept from the last answer during a fetch again; none
    // while loading the first time or after a failure.
    const CatalogueSettingsData* follow(
        const AppTranslations& texts, const AsyncValue<CatalogueSettingsData>& settings);

    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }
    void retranslate(const AppTranslations& texts);

private:
    QWidget* loading_;
    QWidget* failure_;
    QLabel* message_;
    QPushButton* retry_;
    QWidget* content_;
    std::optional<CatalogueSettingsData> data_;
};

} // namespace dovrenta

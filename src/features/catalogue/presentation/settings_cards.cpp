#include "features/catalogue/presentation/settings_cards.h"

#include "app/theme/theme_style.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

SettingsCard addSettingsCard(QVBoxLayout* rows, AppIcon icon, const QString& title, const QString& subtitle,
    const QString& editTooltip, bool selectable, QWidget* badge)
{
    auto* tile = new ChoiceTile(icon, title, subtitle);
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
    cards.clear();
}

SettingsDataStack::SettingsDataStack(QWidget* content, QWidget* parent)
    : QStackedWidget(parent)
    , loading_(new QWidget)
    , message_(new QLabel)
    , content_(content)
{
    auto* spinner = new QVBoxLayout(loading_);
    spinner->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);
    message_->setObjectName(QStringLiteral("settingsDataMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(message_, TextStyle::bodyMedium, TextTone::error);
    addWidget(loading_);
    addWidget(message_);
    addWidget(content_);
}

const CatalogueSettingsData* SettingsDataStack::follow(const AsyncValue<CatalogueSettingsData>& settings)
{
    if (settings.hasValue()) {
        data_ = settings.value();
    } else if (!settings.isLoading()) {
        data_.reset();
    }
    if (data_) {
        setCurrentWidget(content_);
        return &*data_;
    }
    message_->setText(settings.errorMessage());
    setCurrentWidget(settings.hasError() ? message_ : loading_);
    return nullptr;
}

} // namespace dovrenta

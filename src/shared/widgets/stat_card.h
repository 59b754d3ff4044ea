#pragma once

#include "shared/theme/app_icons.h"
#include "shared/widgets/surface_card.h"

class QLabel;

namespace dovrenta {

class AppTranslations;
class ShrinkToFitLabel;

// A card with one figure: an icon box, the label (an English label, shown
// translated under "stat.") and the value as given, in a large bold style that
// shrinks to fit the card's width.
class StatCard : public SurfaceCard {
    Q_OBJECT

public:
    StatCard(
        const AppTranslations& texts, QString label, QString value, AppIcon icon, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void retranslate(const AppTranslations& texts);

    QString shownLabel() const;
    QString shownValue() const;

private:
    QString label_;
    QLabel* labelView_;
    ShrinkToFitLabel* valueView_;
};

} // namespace dovrenta

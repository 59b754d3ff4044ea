#pragma once

#include "shared/widgets/surface_card.h"

class QLabel;
class QPushButton;

namespace dovrenta {

class AppTranslations;

// The failed pull of a dashboard that has no figures to show: the sync-problem
// icon in the error colour, "Could not load dashboard", the failure text and
// Retry.
class DashboardErrorCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit DashboardErrorCard(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    void retranslate(const AppTranslations& texts);

    QString shownTitle() const;
    QString shownMessage() const;
    QPushButton* retryButton() const { return retry_; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel* title_;
    QLabel* message_;
    QPushButton* retry_;
};

// A figure card still without its figure: muted blocks where the icon, the
// label and the value go.
class PlaceholderStatCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit PlaceholderStatCard(QWidget* parent = nullptr);
};

} // namespace dovrenta

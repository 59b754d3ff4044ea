#pragma once

#include "core/state/async_value.h"
#include "features/pos/data/pos_bill_records.h"
#include "shared/widgets/surface_card.h"

#include <QWidget>

#include <exception>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace dovrenta {

class AppTranslations;
class ElidedLabel;

// A failure of the POS in a card: the error icon and the title in the error
// colour, the user's message of the failure and "Try again".
class PosErrorCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit PosErrorCard(QWidget* parent = nullptr);

    // Shows `error` under `title`: an answer the app could not read in the
    // POS's own words, else the shared failure text. A new failure's own text
    // goes to the diagnostics log under `where`.
    void setFailure(
        const QString& where, const QString& title, std::exception_ptr error, const AppTranslations& texts);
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
    std::exception_ptr failure_;
};

// Today's figures at the POS: a thin progress bar while they load, the error
// card when they failed, else the day's sales, bills and tax as three compact
// cards, in one row from `rowWidth` px, one under the other below it.
class PosReportStats : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowWidth = 760;

    explicit PosReportStats(QWidget* parent = nullptr);

    void showReport(const AsyncValue<PosDailyReport>& report, const AppTranslations& texts);
    bool isInOneRow() const;
    // The texts of the three cards, label and value, in order.
    QList<std::pair<QString, QString>> shownFigures() const;
    PosErrorCard* errorCard() const { return error_; }

Q_SIGNALS:
    void retryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Figure {
        ElidedLabel* label;
        ElidedLabel* value;
    };

    void showOnly(QWidget* state);

    QWidget* loading_;
    PosErrorCard* error_;
    QWidget* figures_;
    QBoxLayout* figureRow_;
    QList<Figure> cards_;
};

} // namespace dovrenta

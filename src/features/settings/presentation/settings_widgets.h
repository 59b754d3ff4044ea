#pragma once

#include "shared/widgets/form_rows.h"
#include <QString>

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;

namespace dovrenta {

class AppTranslations;

// A box in the error colours with the error symbol, a message and, when a
// retry action is given, a Retry button.
class SettingsInlineError : public QWidget {
    Q_OBJECT

public:
    explicit SettingsInlineError(QWidget* parent = nullptr);

    // Shows `message`; the Retry button (labelled `retryLabel`) only with a `retry` action.
    void showMessage(const QString& message, const QString& retryLabel, std::function<void()> retry = {});
    // Shows that a load failed: `heading`, then why in the user's words, and Retry.
    void showFailure(const AppTranslations& texts, const QString& heading, std::exception_ptr error,
        std::function<void()> retry);

    QString message() const;
    QPushButton* retryButton() const { return retry_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The theme's error colours, again whenever the theme changes.
    void applyColors();

    QLabel* symbol_;
    QLabel* message_;
    QPushButton* retry_;
    std::function<void()> onRetry_;
};

// A progress ring centred in its space, for a view while it loads.
QWidget* loadingRing();
// Two widgets side by side in equal halves from `wideWidth` px wide, else one below the other.
QWidget* pairedFields(QWidget* first, QWidget* second, int wideWidth);

} // namespace dovrenta

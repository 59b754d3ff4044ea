#pragma once

#include "core/localization/app_translations.h"

#include <QStackedWidget>

#include <exception>

class QLabel;
class QPushButton;

namespace dovrenta {

class RowListModelBase;

// One place for what a screen shows of something that loads: a progress ring
// while it loads, the failure with Retry, the empty state (the screen's own,
// such as an EmptyState), or the content. follow() does it for a list model.
//
//   auto* view = new AsyncView(texts(), list, new EmptyState(texts(), "No orders", "...", AppIcon::inbox));
//   view->follow(*model);
class AsyncView : public QStackedWidget {
    Q_OBJECT

public:
    enum class State { loading, error, empty, content };

    AsyncView(const AppTranslations& texts, QWidget* content, QWidget* empty, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& message);
    // The failure card: `heading` (what could not be done) over what the user
    // may read of `error` in the selected language (failureText). A failure
    // not shown before goes to the diagnostics log with its type and code.
    void showFailure(const QString& heading, std::exception_ptr error);
    void showEmpty();
    void showContent();
    State state() const { return state_; }

    // Shows the model's status, its rows or the empty state when it has none;
    // Retry loads it again.
    void follow(RowListModelBase& model);

    void retranslate(const AppTranslations& texts);

    QLabel* errorLabel() const { return errorLabel_; }
    QPushButton* retryButton() const { return retry_; }

Q_SIGNALS:
    void retryRequested();

private:
    void show(State state, QWidget* page);
    void showFailureText();
    QString screenName() const;

    AppTranslations texts_;
    QString failureHeading_;
    std::exception_ptr failure_;
    State state_ = State::loading;
    QWidget* loading_;
    QWidget* error_;
    QLabel* errorLabel_;
    QPushButton* retry_;
    QWidget* empty_;
    QWidget* content_;
};

} // namespace dovrenta

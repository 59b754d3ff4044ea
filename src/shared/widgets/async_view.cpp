/*
 * Switches one stacked widget between four pages: loading, error, empty and content. Every switch
 * goes through show(), which keeps state_ in step with the visible page. An error is either a
 * fixed message or a stored exception, and only the exception's text can be built again when the
 * language changes. follow() drives the same methods from a list model's signals and sends Retry
 * back to the model as a reload.
 */
#include "shared/widgets/async_view.h"

#include "core/localization/failure_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/app_screen.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/row_list_model.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int spinnerSize = 32;

// A page with its widgets in a centred column. A word-wrapped label takes the
// column's width (its text centred by its own alignment): the layout gives it
// the height of its lines at that width, where a centred label narrower than
// the column would get fewer lines' height and lose its first and last lines.
QWidget* centred(std::initializer_list<QWidget*> widgets)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(2 * ThemeMetrics::spacing);
    column->addStretch(1);
    for (QWidget* widget : widgets) {
        const auto* label = qobject_cast<QLabel*>(widget);
        column->addWidget(widget, 0, label && label->wordWrap() ? Qt::Alignment() : Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

} // namespace

AsyncView::AsyncView(const AppTranslations& texts, QWidget* content, QWidget* empty, QWidget* parent)
    : QStackedWidget(parent)
    , texts_(texts)
    , errorLabel_(new QLabel)
    , retry_(new QPushButton)
    , empty_(empty)
    , content_(content)
{
    setObjectName(QStringLiteral("asyncView"));
    loading_ = centred({ new ProgressSpinner(spinnerSize) });
    errorLabel_->setObjectName(QStringLiteral("asyncViewError"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    setTextStyle(errorLabel_, TextStyle::bodyMedium, TextTone::error);
    retry_->setObjectName(QStringLiteral("asyncViewRetry"));
    setButtonStyle(retry_, ButtonStyle::tonal);
    retry_->setCursor(Qt::PointingHandCursor);
    error_ = centred({ errorLabel_, retry_ });
    // Adding the pages makes the stack their parent, so the caller's empty and content widgets are
    // from here on destroyed with the view.
    for (QWidget* page : { loading_, error_, empty_, content_ }) {
        addWidget(page);
    }
    connect(retry_, &QPushButton::clicked, this, &AsyncView::retryRequested);
    retranslate(texts);
    showLoading();
}

void AsyncView::showLoading()
{
    show(State::loading, loading_);
}

void AsyncView::showError(const QString& message)
{
    // Without a stored failure, retranslate() leaves this message alone, and a later showFailure()
    // logs its exception even if it was the last one shown.
    failure_ = nullptr;
    errorLabel_->setText(message);
    show(State::error, error_);
}

void AsyncView::showFailure(const QString& heading, std::exception_ptr error)
{
    // Exception pointers are equal when they refer to the same exception object, so a model that
    // reports one failure through several signals gets it logged once.
    if (error != failure_) {
        logShownFailure(screenName(), error);
    }
    // Heading and failure are stored first because showFailureText() reads both.
    failureHeading_ = heading;
    failure_ = error;
    showFailureText();
    show(State::error, error_);
}

void AsyncView::showFailureText()
{
    const QString message = failureText(texts_, failure_);
    errorLabel_->setText(failureHeading_.isEmpty() ? message : failureHeading_ + u'\n' + message);
}

QString AsyncView::screenName() const
{
    // The nearest AppScreen above the view names the failure in the log; a view outside any screen
    // gives its own class name.
    for (const QObject* owner = parent(); owner != nullptr; owner = owner->parent()) {
        if (qobject_cast<const AppScreen*>(owner) != nullptr) {
            return QString::fromLatin1(owner->metaObject()->className());
        }
    }
    return QString::fromLatin1(metaObject()->className());
}

void AsyncView::showEmpty()
{
    show(State::empty, empty_);
}

void AsyncView::showContent()
{
    show(State::content, content_);
}

void AsyncView::show(State state, QWidget* page)
{
    state_ = state;
    setCurrentWidget(page);
}

void AsyncView::follow(RowListModelBase& model)
{
    const auto update = [this, &model] {
        switch (model.status()) {
        case RowListModelBase::Status::loading:
            showLoading();
            break;
        case RowListModelBase::Status::failed:
            showFailure({}, model.error());
            break;
        case RowListModelBase::Status::ready:
            // The row signals arrive after the change, so removing the only row gives a count of 0
            // here and brings up the empty page.
            if (model.rowCount() == 0) {
                showEmpty();
            } else {
                showContent();
            }
            break;
        }
    };
    // Connections add up: following a second model would leave the first one still switching the
    // pages, so a view should follow one model.
    connect(&model, &RowListModelBase::statusChanged, this, update);
    connect(&model, &QAbstractItemModel::rowsInserted, this, update);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, update);
    connect(&model, &QAbstractItemModel::modelReset, this, update);
    connect(this, &AsyncView::retryRequested, &model, &RowListModelBase::reload);
    // The model may have loaded before it was followed, with its signals already past, so its
    // present status is shown at once.
    update();
}

void AsyncView::retranslate(const AppTranslations& texts)
{
    texts_ = texts;
    retry_->setText(texts.t("common.retry", "Retry"));
    // A failure hidden behind another page needs no new text now, as showFailure() builds it
    // afresh when it is shown again.
    if (state_ == State::error && failure_) {
        showFailureText();
    }
}

} // namespace dovrenta

#include "moc_async_view.cpp"

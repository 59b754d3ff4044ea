#pragma once

#include "core/localization/app_translations.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/language_choices.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace dovrenta {

class ProviderContainer;

// What the language selector and its picker show, and how a choice is made.
struct LanguagePickerModel {
    // The selectable languages, merged with the built-in ones.
    QList<AppLanguage> options = builtInAppLanguages();
    QString selectedCode = QStringLiteral("en");
    AppTranslations texts { QStringLiteral("en") };
    // The service's list has not arrived yet.
    bool loading = false;
    // While loading: the selectable languages once the service's list has
    // arrived (fails when it cannot be fetched).
    std::function<QCoro::Task<QList<AppLanguage>>()> arrivingOptions;
    // Stores the choice and loads its texts; the sheet closes when it ends.
    std::function<QCoro::Task<>(QString code)> choose;
};

// A tile of the picker: a check circle for the selected language, the native
// name with the English name under it, outlined in the primary colour when
// selected.
class LanguageTile : public QAbstractButton {
    Q_OBJECT

public:
    LanguageTile(AppLanguage language, bool selected, QWidget* parent = nullptr);

    const AppLanguage& language() const { return language_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLanguage language_;
};

// The language picker as a bottom sheet of 72 % of the window's height over
// `from`'s window. A tile stores its language through the model and closes the
// sheet once that is done (a failure leaves it open). Ends when the sheet closes.
QCoro::Task<> showAppLanguagePicker(
    std::shared_ptr<Dialogs> dialogs, QPointer<QWidget> from, LanguagePickerModel model);

// Shows the language of the texts and opens the picker: the trigger alone
// (compact), or with the title and the explanatory line beside it from 560 px
// wide and above it when narrower.
class AppLanguageSelector : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool showIcon = false;
        bool showSubtitle = false;
        bool compact = false;
        bool centered = false;
    };

    static constexpr int wideMinWidth = 560;

    AppLanguageSelector(std::shared_ptr<Dialogs> dialogs, Options options,
        std::function<LanguagePickerModel()> model, QWidget* parent = nullptr);

    // Builds again from the model (another language, the list arrived).
    void refresh();
    // Builds again whenever the chosen language, its texts or the service's
    // list of languages change in `container`, for as long as the selector lives.
    void followLanguages(ProviderContainer& container);
    QAbstractButton* trigger() const { return trigger_; }
    // The language's name as the trigger shows it: cut with an ellipsis where it
    // lacks the room.
    QString shownLanguage() const;
    QString subtitle() const;
    bool isWideLayout() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<Dialogs> dialogs_;
    Options options_;
    std::function<LanguagePickerModel()> model_;
    QAbstractButton* trigger_ = nullptr;
    QWidget* subtitleLabel_ = nullptr;
    bool wide_ = false;
};

} // namespace dovrenta

#pragma once

#include "core/localization/app_translations.h"
#include "core/state/busy_state.h"
#include "core/state/providers.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/shell_services.h"

#include <QVBoxLayout>
#include <QWidget>

namespace dovrenta {

// Whether the container's signed-in user may open the route (AppAccess::canOpenRoute),
// for a control made before its screen: AppScreen::mayOpen.
bool mayOpenRoute(ProviderContainer& container, const QString& routeName);

// The base of every screen. It holds the shell's services and a ConsumerScope
// that ends with the screen, and gives the screen the short text lookup,
// bind() for providers, actions whose continuations run only while the screen
// lives (run(), and runBusy() with the screen's busy state), the dialogs and,
// for a screen in the page frame, the frame with the body to fill.
//
//   class NotesScreen : public AppScreen {
//   public:
//       NotesScreen(ShellServices& shell, const RouteEntry& entry)
//           : AppScreen(shell, entry, {.title = QStringLiteral("Notes"), .showBack = true}) {
//           body()->addWidget(list_);
//           body()->addWidget(save_);
//           bind(notesProvider, [this](const AsyncValue<Notes>& notes) { show(notes); });
//           connect(this, &AppScreen::busyChanged, save_, &QWidget::setDisabled);
//           connect(save_, &QPushButton::clicked, this, [this] {
//               runBusy(repository()->save(edited()), [this] { router().pop(); },
//                       [this](std::exception_ptr) { showSaveFailed(); });
//           });
//           retranslate();
//       }
//   protected:
//       void retranslate() override { save_->setText(t("common.save", "Save")); }
//   };
class AppScreen : public QWidget {
    Q_OBJECT

public:
    ShellServices& shell() const { return shell_; }
    ProviderContainer& container() const { return shell_.container(); }
    AppRouter& router() const { return shell_.router(); }
    // The page frame, for screens inside one.
    AppPage* page() const { return page_; }
    // Whether an action of runBusy() is under way.
    bool isBusy() const { return busy_->isBusy(); }

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    // A screen of its own, without the page frame: body() fills it.
    explicit AppScreen(ShellServices& shell, QWidget* parent = nullptr);
    // A screen inside the page frame of `entry`: body() is the frame's column.
    AppScreen(ShellServices& shell, const RouteEntry& entry, AppPageOptions frame, QWidget* parent = nullptr);

    // Where the screen's content goes, top to bottom (no margins).
    QVBoxLayout* body() const { return body_; }
    ConsumerScope& scope() const { return *scope_; }

    // The texts of the selected language, and one text of them.
    AppTranslations texts() const;
    QString t(const char* key, const char* english) const { return texts().t(key, english); }
    // Sets the screen's texts again; runs whenever the language changes. A
    // screen calls it once itself, at the end of its constructor.
    virtual void retranslate() { }

    Dialogs& dialogs() const { return *scope_->read(dialogsProvider); }
    // Whether the signed-in user may open the route: the router's guard sends
    // anyone else to their home page, so a control that leads there shows only then.
    bool mayOpen(const QString& routeName) const { return mayOpenRoute(container(), routeName); }

    // The control that takes the keyboard when the screen is shown and after
    // each step of its work: by default the first enabled field (text, number
    // or choice) in Tab order; none leaves the keyboard where it is.
    virtual QWidget* currentField() const;
    // Gives the keyboard to currentField(), when there is one.
    void focusCurrentField();
    void showEvent(QShowEvent* event) override;

    // fn(state) now and on every later change (ConsumerScope::bind).
    template <typename P, typename F> void bind(const P& provider, F&& fn)
    {
        scope_->bind(provider, std::forward<F>(fn));
    }

    // An action of this screen: onDone(result) or onError(exception) run once
    // it ends, while the screen lives (runAction).
    template <typename T, typename OnDone, typename OnError>
    void run(QCoro::Task<T> task, OnDone&& onDone, OnError&& onError)
    {
        runAction(this, std::move(task), std::forward<OnDone>(onDone), std::forward<OnError>(onError));
    }
    // The same, with the screen busy until it ends (isBusy(), busyChanged()).
    template <typename T, typename OnDone, typename OnError>
    void runBusy(QCoro::Task<T> task, OnDone&& onDone, OnError&& onError)
    {
        busy_->run(std::move(task), std::forward<OnDone>(onDone), std::forward<OnError>(onError));
    }

private:
    void start();

    ShellServices& shell_;
    ConsumerScope* scope_;
    BusyState* busy_;
    AppPage* page_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

} // namespace dovrenta

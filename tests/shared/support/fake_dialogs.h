#pragma once

#include "shared/widgets/dialogs.h"

#include <QPrinter>

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

namespace dovrenta::test {

// Dialogs in the test's hands: confirmations and the file and print dialogs
// answer from the lists below at once; a sheet's content is built as the
// screen asks and stays open until it answers or the test dismisses it.
//
//   auto dialogs = std::make_shared<test::FakeDialogs>();
//   ProviderContainer container({dialogsProvider.overrideWithValue(dialogs)});
class FakeDialogs : public Dialogs {
public:
    ~FakeDialogs() override { delete sheet_.content.data(); }

    // What was asked, in order, and the answers to give (no once they run out).
    QList<ConfirmationTexts> confirmations;
    std::deque<bool> confirmAnswers;
    QList<FileRequest> fileRequests;
    std::optional<QString> pickedFile;
    int printRequests = 0;
    bool printAnswer = false;
    int sheetsShown = 0;

    QCoro::Task<bool> confirm(QPointer<QWidget>, ConfirmationTexts texts) override
    {
        confirmations.append(std::move(texts));
        bool answer = false;
        if (!confirmAnswers.empty()) {
            answer = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        co_return answer;
    }

    QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget>, FileRequest request) override
    {
        fileRequests.append(std::move(request));
        std::optional<QString> picked = pickedFile; // co_return moves what it is given
        co_return picked;
    }

    QCoro::Task<bool> print(QPointer<QWidget>, std::shared_ptr<QPrinter>) override
    {
        ++printRequests;
        co_return printAnswer;
    }

    // The content of the sheet open now, for the test to look at and click in.
    QWidget* openSheet() const { return sheet_.answered ? nullptr : sheet_.content.data(); }
    // Closes the open sheet without an answer, as Escape does.
    void dismissSheet() { finish(std::any()); }

protected:
    QCoro::Task<std::any> showSheet(QPointer<QWidget>, SheetBuilder build, SheetOptions) override
    {
        ++sheetsShown;
        // An answered sheet is on its way out already, and may be running the
        // click that answered it and so led to this one.
        if (!sheet_.answered) {
            delete sheet_.content.data();
        }
        sheet_ = OpenSheet();
        sheet_.content = build([this](std::any value) { finish(std::move(value)); });
        Answered answered { this };
        co_await answered;
        co_return std::exchange(sheet_.answer, std::any());
    }

private:
    struct OpenSheet {
        QPointer<QWidget> content;
        std::any answer;
        bool answered = false;
        std::coroutine_handle<> waiting;
    };
    struct Answered {
        FakeDialogs* dialogs;
        bool await_ready() const noexcept { return dialogs->sheet_.answered; }
        void await_suspend(std::coroutine_handle<> handle) { dialogs->sheet_.waiting = handle; }
        void await_resume() const noexcept { }
    };

    void finish(std::any value)
    {
        if (sheet_.answered || !sheet_.content) {
            return;
        }
        sheet_.answered = true;
        sheet_.answer = std::move(value);
        // The content may be running the click that answered.
        sheet_.content->deleteLater();
        if (auto waiting = std::exchange(sheet_.waiting, nullptr)) {
            waiting.resume();
        }
    }

    OpenSheet sheet_;
};

} // namespace dovrenta::test

#pragma once

#include "core/state/providers.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace dovrenta {

struct ConfirmationTexts {
    QString title;
    QString message;
    QString cancelLabel;
    QString confirmLabel;

    bool operator==(const ConfirmationTexts&) const = default;
};

// How a bottom sheet takes the window's height: at most `heightFraction` of
// it (the content's own height when smaller, or always that fraction when
// `fixedHeight`), and at most `maxWidth` of its width.
struct SheetOptions {
    double heightFraction = 0.9;
    bool fixedHeight = false;
    int maxWidth = 640;
};

// Which file to pick: the dialog's title, its filters ("Images (*.png *.jpg)")
// and the folder it opens in.
struct FileRequest {
    QString title;
    QStringList nameFilters;
    QString directory;
};

// Everything that asks the user over a screen, each awaitable for its answer:
// confirmations, bottom sheets, the file picker and the print dialog. Screens
// take it from dialogsProvider; tests override that with a fake that answers.
// A context that is gone (or goes while the question is open) answers no.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A question with a button that answers no and one that answers yes;
    // closing it any other way answers no. Without a cancel label it is a
    // notice whose one button closes it.
    virtual QCoro::Task<bool> confirm(QPointer<QWidget> context, ConfirmationTexts texts) = 0;

    // A bottom sheet over the context's window whose content build(answer)
    // makes: the value the content hands to answer() closes the sheet and is
    // the result; none when the sheet is closed otherwise (Escape, the scrim).
    //
    //   const std::optional<QString> route = co_await dialogs.sheet<QString>(this,
    //       [&](SheetAnswer<QString> answer) { return new MoreTiles(destinations, answer); });
    template <typename T, typename Build>
    QCoro::Task<std::optional<T>> sheet(QPointer<QWidget> context, Build build, SheetOptions options = {});

    // The path of an existing file the user picked; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget> context, FileRequest request) = 0;

    // The print dialog for `printer`; true when the user chose to print (the
    // printer then carries the choices).
    virtual QCoro::Task<bool> print(QPointer<QWidget> context, std::shared_ptr<QPrinter> printer) = 0;

protected:
    // A sheet whose content answers with any value; an empty one when closed
    // without an answer.
    using SheetBuilder = std::function<QWidget*(std::function<void(std::any)> answer)>;
    virtual QCoro::Task<std::any> showSheet(
        QPointer<QWidget> context, SheetBuilder build, SheetOptions options)
        = 0;
};

// What a sheet's content calls to close the sheet with its result.
template <typename T> using SheetAnswer = std::function<void(T)>;

template <typename T, typename Build>
QCoro::Task<std::optional<T>> Dialogs::sheet(QPointer<QWidget> context, Build build, SheetOptions options)
{
    SheetBuilder untyped = [build = std::move(build)](std::function<void(std::any)> answer) -> QWidget* {
        return build(
            SheetAnswer<T>([answer = std::move(answer)](T value) { answer(std::any(std::move(value))); }));
    };
    auto showing = showSheet(std::move(context), std::move(untyped), options);
    std::any result = co_await std::move(showing);
    if (!result.has_value()) {
        co_return std::nullopt;
    }
    co_return std::any_cast<T>(std::move(result));
}

// The dialogs of the run: the theme's dialogs and sheets (ThemedDialogs).
extern const Provider<std::shared_ptr<Dialogs>> dialogsProvider;

} // namespace dovrenta

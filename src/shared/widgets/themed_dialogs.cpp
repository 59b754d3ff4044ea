#include "shared/widgets/themed_dialogs.h"

#include "app/theme/theme_style.h"
#include "core/permissions/permission_dialogs.h"
#include "core/utils/signal_or_destroyed.h"
#include "shared/widgets/modal_bottom_sheet.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int dialogWidth = 420;

QLabel* wrappedLabel(const QString& text, TextStyle style, TextTone tone)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style, tone);
    return label;
}

QPushButton* dialogButton(const QString& text, const char* name, ButtonStyle style)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    setButtonStyle(button, style);
    return button;
}

} // namespace

QCoro::Task<bool> ThemedDialogs::confirm(QPointer<QWidget> context, ConfirmationTexts texts)
{
    if (!context) {
        co_return false;
    }
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QLatin1String(confirmationName));
    dialog->setWindowTitle(texts.title);
    dialog->setMinimumWidth(dialogWidth);
    auto* layout = new QVBoxLayout(dialog);
    const int margin = 3 * ThemeMetrics::spacing;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2 * ThemeMetrics::spacing);
    layout->addWidget(wrappedLabel(texts.title, TextStyle::titleLarge, TextTone::normal));
    layout->addWidget(wrappedLabel(texts.message, TextStyle::bodyMedium, TextTone::variant));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(ThemeMetrics::spacing);
    actions->addStretch(1);
    QPushButton* cancel = dialogButton(texts.cancelLabel, cancelName, ButtonStyle::text);
    QPushButton* confirm = dialogButton(texts.confirmLabel, confirmName, ButtonStyle::filled);
    confirm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layout->addLayout(actions);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto showing = showDialog(dialog);
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<std::optional<QString>> ThemedDialogs::pickFile(QPointer<QWidget> context, FileRequest request)
{
    if (!context) {
        co_return std::nullopt;
    }
    auto* dialog = new QFileDialog(context->window(), request.title, request.directory);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(request.nameFilters);
    auto picked = std::make_shared<QStringList>();
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [picked](const QStringList& files) { *picked = files; });
    auto showing = showDialog(dialog);
    const int result = co_await std::move(showing);
    if (result != QDialog::Accepted || picked->isEmpty()) {
        co_return std::nullopt;
    }
    co_return picked->first();
}

QCoro::Task<bool> ThemedDialogs::print(QPointer<QWidget> context, std::shared_ptr<QPrinter> printer)
{
    if (!context || !printer) {
        co_return false;
    }
    auto* dialog = new QPrintDialog(printer.get(), context->window());
    // The dialog keeps the printer it works on until it is gone.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    auto showing = showDialog(dialog);
    co_return co_await std::move(showing) == QDialog::Accepted;
}

QCoro::Task<std::any> ThemedDialogs::showSheet(
    QPointer<QWidget> context, SheetBuilder build, SheetOptions options)
{
    if (!context) {
        co_return std::any();
    }
    auto answer = std::make_shared<std::any>();
    auto shown = std::make_shared<QPointer<ModalBottomSheet>>();
    QWidget* content = build([answer, shown](std::any value) {
        if (*shown && !answer->has_value()) {
            *answer = std::move(value);
            (*shown)->close();
        }
    });
    *shown = ModalBottomSheet::open(context, content, options.heightFraction, options.fixedHeight);
    SignalOrDestroyed closed(shown->data(), &ModalBottomSheet::closed);
    co_await closed;
    co_return *answer;
}

const Provider<std::shared_ptr<Dialogs>> dialogsProvider { "dialogsProvider",
    [](Ref&) -> std::shared_ptr<Dialogs> { return std::make_shared<ThemedDialogs>(); } };

} // namespace dovrenta

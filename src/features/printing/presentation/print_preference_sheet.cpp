/*
 * Shows the choices for printing one area and answers with the composed preference when the user
 * confirms. The form holds the choices; a click changes the form and then calls refresh, which
 * copies its state to the tiles and the confirm button. The printer list arrives separately
 * through a provider binding and rebuilds its own rows each time. showPrintPreferenceSheet picks
 * the starting preference, has the printers listed afresh and opens the sheet inside a scroll
 * area.
 */
#include "features/printing/presentation/print_preference_sheet.h"

#include "core/localization/app_localization_providers.h"
#include "core/localization/failure_text.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/dialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// Returned without a parent: the layout it is added to hands it to the widget of that layout,
// which then deletes it.
QLabel* label(const QString& text, TextStyle style, TextTone tone = TextTone::normal)
{
    auto* shown = new QLabel(text);
    shown->setWordWrap(true);
    setTextStyle(shown, style, tone);
    return shown;
}

QString printerSubtitle(const AppTranslations& texts, const PrinterInfo& printer)
{
    // Being the default comes before any detail; the other printers show the first one present of
    // model, location and URL.
    if (printer.isDefault) {
        return texts.t("settings.print.system_default", "System default printer");
    }
    return printer.model.value_or(printer.location.value_or(printer.url));
}

} // namespace

PrintPreferenceSheet::PrintPreferenceSheet(ProviderContainer& container, PrintArea area, bool saveAsDefault,
    std::optional<PrintPreference> start, std::function<void(PrintPreference)> answer, QWidget* parent)
    : QWidget(parent)
    , form_(area, start)
    , texts_(std::make_shared<const AppTranslations>(translationsFromContext(container)))
{
    setObjectName(QStringLiteral("printPreferenceSheet"));
    const AppTranslations& t = texts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    column->addWidget(label(saveAsDefault ? t.t("settings.print.default_title", "Default print setup")
                                          : t.t("settings.print.select_title", "Select print setup"),
        TextStyle::titleLarge));
    column->addWidget(
        label(t.t(printAreaLabelKey(area), printAreaLabel(area)), TextStyle::titleSmall, TextTone::primary));
    column->addWidget(label(t.t("settings.print.printer", "Printer"), TextStyle::titleMedium));

    systemDialog_ = new ChoiceTile(AppIcon::print, t.t("settings.print.system_dialog", "System print dialog"),
        t.t("settings.print.system_dialog_subtitle", "Let the system choose the printer during print."));
    // The form is changed first, since refresh reads the new state from it; the other tiles keep
    // the same order.
    connect(systemDialog_, &QAbstractButton::clicked, this, [this] {
        form_.chooseSystemDialog();
        refresh();
    });
    column->addWidget(systemDialog_);
    // The printer rows have a widget of their own, so showPrinters can delete its children without
    // touching the rest of the column.
    printers_ = new QWidget;
    printerRows_ = new QVBoxLayout(printers_);
    printerRows_->setContentsMargins(0, 0, 0, 0);
    printerRows_->setSpacing(8);
    column->addWidget(printers_);

    column->addWidget(label(t.t("settings.print.paper_size", "Paper size"), TextStyle::titleMedium));
    for (const ReceiptPrintSize size : allReceiptPrintSizes) {
        const bool roll = size != ReceiptPrintSize::a4;
        auto* tile
            = new ChoiceTile(roll ? AppIcon::receiptLong : AppIcon::article, receiptPrintSizeLabel(size),
                roll ? t.t("pos.print.thermal.subtitle", "Thermal receipt width")
                     : t.t("pos.print.a4.subtitle", "Full page invoice print"));
        // The size is captured by value, as the loop variable is gone by the time the tile is
        // clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, size] {
            form_.chooseSize(size);
            refresh();
        });
        sizeTiles_.append({ size, tile });
        column->addWidget(tile);
    }
    column->addWidget(label(t.t("settings.print.driver_note",
                                "Paper compatibility is handled by the OS printer driver during print."),
        TextStyle::bodySmall, TextTone::variant));

    preview_ = new ChoiceTile(AppIcon::openInFull, t.t("settings.print.preview", "Show print preview"),
        t.t("settings.print.preview.subtitle", "Open the OS print preview/dialog before printing."));
    connect(preview_, &QAbstractButton::clicked, this, [this] {
        form_.setPreview(!form_.preview());
        refresh();
    });
    fallback_ = new ChoiceTile(AppIcon::refresh, t.t("settings.print.fallback", "Fallback to print dialog"),
        t.t("settings.print.fallback.subtitle",
            "If the saved printer is unavailable, open the system print dialog."));
    connect(fallback_, &QAbstractButton::clicked, this, [this] {
        form_.setFallback(!form_.fallback());
        refresh();
    });
    column->addWidget(preview_);
    column->addWidget(fallback_);

    confirm_
        = new QPushButton(saveAsDefault ? t.t("common.save", "Save") : t.t("common.continue", "Continue"));
    confirm_->setObjectName(QStringLiteral("printPreferenceConfirm"));
    setButtonStyle(confirm_, ButtonStyle::filled);
    confirm_->setIcon(
        AppIcons::icon(saveAsDefault ? AppIcon::save : AppIcon::print, &ThemeColors::onPrimary));
    // The connection owns the callback from here on. Without a size submit gives none and the
    // callback is not run, which backs up the disabled button.
    connect(confirm_, &QPushButton::clicked, this, [this, answer = std::move(answer)] {
        if (const std::optional<PrintPreference> chosen = form_.submit()) {
            answer(*chosen);
        }
    });
    column->addWidget(confirm_);
    column->addStretch(1);

    // Bound last: showPrinters ends in refresh, which uses the tiles and the confirm button, so
    // they must exist before the first printer state can arrive.
    auto* scope = new ConsumerScope(container, this);
    scope->bind(availablePrintersProvider,
        [this](const AsyncValue<QList<PrinterInfo>>& printers) { showPrinters(printers); });
    refresh();
}

const AppTranslations& PrintPreferenceSheet::texts() const
{
    return *texts_;
}

void PrintPreferenceSheet::showPrinters(const AsyncValue<QList<PrinterInfo>>& printers)
{
    // Direct children alone are listed, because deleting a row also deletes what is inside it;
    // listing those too would delete them twice. The pointers in printerTiles_ dangle after this
    // and must be cleared before refresh walks them.
    qDeleteAll(printers_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    printerTiles_.clear();
    // The busy bar stands in while there is no list yet; a reload that still carries the former
    // list goes on to the branches below.
    if (printers.isLoading() && !printers.hasValue()) {
        auto* progress = new QProgressBar;
        // A minimum and maximum of 0 make the bar show activity without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        printerRows_->addWidget(progress);
    } else if (printers.hasError()) {
        printerRows_->addWidget(
            label(failureText(texts(), printers.error()), TextStyle::bodyMedium, TextTone::error));
    } else if (const QList<PrinterInfo>* listed = printers.valueOrNull();
               listed == nullptr || listed->isEmpty()) {
        printerRows_->addWidget(
            label(texts().t("settings.print.no_printers",
                      "No printers were listed by this platform. The print dialog can still use "
                      "installed printers."),
                TextStyle::bodySmall, TextTone::variant));
    } else {
        // These tiles are made after the rest of the sheet and would come last in the tab order,
        // so each is chained behind the one before it, starting at the system dialog tile.
        QWidget* previous = systemDialog_;
        for (const PrinterInfo& printer : *listed) {
            auto* tile = new ChoiceTile(AppIcon::print, printer.name, printerSubtitle(texts(), printer));
            // The printer is copied into the handler, since the list belongs to the state passed
            // in and may be gone at the click.
            connect(tile, &QAbstractButton::clicked, this, [this, printer] {
                form_.pickPrinter(printer);
                refresh();
            });
            printerTiles_.append({ printer, tile });
            printerRows_->addWidget(tile);
            setTabOrder(previous, tile);
            previous = tile;
        }
    }
    // New tiles know nothing of the choice, but the form still holds it: a printer picked before
    // the rebuild is checked again if it is still listed.
    refresh();
}

void PrintPreferenceSheet::refresh()
{
    systemDialog_->setChecked(form_.systemDialogChosen());
    // Printers are compared by URL. When the chosen one is not listed, no printer tile is checked,
    // yet the form keeps it and submit still returns it.
    for (const auto& [printer, tile] : printerTiles_) {
        tile->setChecked(form_.isSelected(printer));
    }
    // With no size chosen yet the comparison fails for each tile, so none is checked.
    for (const auto& [size, tile] : sizeTiles_) {
        tile->setChecked(form_.size() == size);
    }
    preview_->setChecked(form_.preview());
    fallback_->setChecked(form_.fallback());
    confirm_->setEnabled(form_.canSubmit());
}

QCoro::Task<std::optional<PrintPreference>> showPrintPreferenceSheet(ProviderContainer& container,
    PrintArea area, QPointer<QWidget> context, bool saveAsDefault, std::optional<PrintPreference> current)
{
    std::optional<PrintPreference> start = std::move(current);
    // A preference passed by the caller wins over the stored one. If the stored one has not loaded
    // yet there is no value, and the sheet starts as if nothing were saved.
    if (!start) {
        const AsyncValue<std::optional<PrintPreference>> saved
            = container.read(printPreferenceProvider(area));
        if (const std::optional<PrintPreference>* value = saved.valueOrNull()) {
            start = *value;
        }
    }
    // A printer added since the last sheet shows: the list is read again.
    container.invalidate(availablePrintersProvider);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    // The builder keeps a reference to the container, which must therefore outlive the sheet; the
    // starting preference is copied in.
    auto showing = dialogs->sheet<PrintPreference>(std::move(context),
        [&container, area, saveAsDefault, start](SheetAnswer<PrintPreference> answer) -> QWidget* {
            auto* scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("printPreferenceScroll"));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // setWidget makes the scroll area the owner of the sheet, so deleting the scroll area
            // deletes both.
            scroll->setWidget(
                new PrintPreferenceSheet(container, area, saveAsDefault, start, std::move(answer)));
            return scroll;
        },
        { .heightFraction = 0.86 });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_print_preference_sheet.cpp"

/*
 * Builds the kitchen form and the small sheet that offers its printer choice. Edits go into
 * state_, and redraw() then brings the boxes, printer tile, copy buttons and Save in line with it.
 * The printer tile also waits for two reads: the device's kitchen ticket setup and, for a kitchen
 * that has an id, its own override. Save sends the body of state_ to the repository and answers
 * true once that succeeds, while Close answers false. Printer changes run apart from Save:
 * selectPrinter() leads to useDefaultPrinter() or choosePrinter(), which update the stored
 * preference first and the form after it.
 */
#include "features/catalogue/presentation/kitchen_editor_sheet.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/app_translations.h"
#include "core/state/busy_state.h"
#include "core/state/consumer_scope.h"
#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "features/catalogue/presentation/kitchen_settings_texts.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

// The default tile's detail line is worked out here from defaultSetup, so a sheet already open
// does not follow a later change of it. The tiles start without a parent and get this sheet as
// theirs when the layout takes them.
KitchenPrinterChoiceSheet::KitchenPrinterChoiceSheet(const AppTranslations& texts,
    const std::optional<PrintPreference>& defaultSetup, SheetAnswer<KitchenPrinterAction> answer,
    QWidget* parent)
    : QWidget(parent)
    , useDefault_(
          new ChoiceTile(AppIcon::print, texts.t("settings.kitchens.use_default", "Use default printer"),
              kitchen_texts::preferenceDetails(texts, defaultSetup)))
    , choosePrinter_(
          new ChoiceTile(AppIcon::settings, texts.t("settings.kitchens.select_printer", "Select a printer"),
              texts.t("settings.kitchens.select_printer_hint",
                  "Configure a printer for this kitchen on this device.")))
{
    setObjectName(QStringLiteral("kitchenPrinterChoiceSheet"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(useDefault_);
    column->addWidget(choosePrinter_);
    // The answer is copied into both handlers, not moved, because either tile may be the one
    // clicked.
    connect(useDefault_, &ChoiceTile::clicked, this, [answer] { answer(KitchenPrinterAction::useDefault); });
    connect(choosePrinter_, &ChoiceTile::clicked, this,
        [answer] { answer(KitchenPrinterAction::choosePrinter); });
}

// Members are initialised in declaration order, so state_ is ready when overrideLoaded_ and name_
// read it. A new kitchen has no id and so no override to fetch: overrideLoaded_ starts true and
// the tile waits for the default setup alone. The texts are copied into texts_ because redraw()
// and the printer steps still need them after the constructor has returned.
KitchenEditorSheet::KitchenEditorSheet(ProviderContainer& container, const AppTranslations& texts,
    const std::optional<ManagedKitchen>& kitchen, SheetAnswer<bool> answer, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , texts_(std::make_shared<const AppTranslations>(texts))
    , state_(kitchen)
    , answer_(std::move(answer))
    , saving_(new BusyState(this))
    , overrideLoaded_(!state_.id())
    , name_(new QLineEdit(state_.name))
    , default_(new QCheckBox(texts.t("settings.kitchens.is_default", "Default kitchen")))
    , active_(new QCheckBox(texts.t("common.active", "Active")))
    , accepting_(new QCheckBox(texts.t("settings.kitchens.accepting", "Accepting orders")))
    , printer_(new ChoiceTile(AppIcon::print, QString(), QString()))
    , autoPrint_(new QCheckBox(texts.t("settings.kitchens.auto_print", "Auto-print new KOTs")))
    , copiesCaption_(new QLabel(texts.t("settings.kitchens.print_copies", "Print copies")))
    , fewer_(catalogue_widgets::iconButton(
          AppIcon::minimize, texts.t("settings.kitchens.fewer_copies", "Fewer copies")))
    , copies_(new QLabel)
    , more_(catalogue_widgets::iconButton(
          AppIcon::add, texts.t("settings.kitchens.more_copies", "More copies")))
    , save_(new QPushButton)
{
    setObjectName(QStringLiteral("kitchenEditorSheet"));
    QPushButton* close = nullptr;
    // This call sets both title_ and close, so it has to come before the title is written, the tab
    // order is set and Close is connected.
    QHBoxLayout* header = catalogue_widgets::sheetHeader(title_, close, texts.t("common.close", "Close"));
    title_->setText(state_.id() ? texts.t("settings.kitchens.edit", "Edit kitchen")
                                : texts.t("settings.kitchens.add", "Add kitchen"));
    name_->setObjectName(QStringLiteral("kitchenName"));
    QLabel* nameCaption = catalogue_widgets::fieldCaption(name_);
    nameCaption->setText(texts.t("settings.kitchens.name", "Kitchen name"));
    default_->setObjectName(QStringLiteral("kitchenDefault"));
    active_->setObjectName(QStringLiteral("kitchenActive"));
    accepting_->setObjectName(QStringLiteral("kitchenAccepting"));
    printer_->setObjectName(QStringLiteral("kitchenPrinter"));
    autoPrint_->setObjectName(QStringLiteral("kitchenAutoPrint"));
    fewer_->setObjectName(QStringLiteral("kitchenFewerCopies"));
    more_->setObjectName(QStringLiteral("kitchenMoreCopies"));
    copies_->setObjectName(QStringLiteral("kitchenCopies"));
    copies_->setMinimumWidth(32);
    copies_->setAlignment(Qt::AlignCenter);
    setTextStyle(copies_, TextStyle::titleMedium);
    setTextStyle(copiesCaption_, TextStyle::bodyMedium);
    save_->setObjectName(QStringLiteral("kitchenSave"));
    setButtonStyle(save_, ButtonStyle::filled);

    auto* stepper = new QHBoxLayout;
    stepper->addWidget(copiesCaption_, 1);
    stepper->addWidget(fewer_);
    stepper->addWidget(copies_);
    stepper->addWidget(more_);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(nameCaption);
    column->addWidget(name_);
    column->addSpacing(4);
    column->addWidget(default_);
    column->addWidget(active_);
    column->addWidget(accepting_);
    column->addWidget(printer_);
    column->addWidget(autoPrint_);
    column->addLayout(stepper);
    column->addSpacing(8);
    column->addWidget(save_);
    column->addStretch(1);
    // Qt links two widgets in the tab order only when they share a window, so this follows the
    // layout calls that made them children of the sheet. Close stands in the header but comes
    // last, after Save.
    setTabOrder(name_, default_);
    setTabOrder(default_, active_);
    setTabOrder(active_, accepting_);
    setTabOrder(accepting_, printer_);
    setTabOrder(printer_, autoPrint_);
    setTabOrder(autoPrint_, fewer_);
    setTabOrder(fewer_, more_);
    setTabOrder(more_, save_);
    setTabOrder(save_, close);

    // textEdited and clicked come from the user's input, not from setText() or setChecked(). That
    // lets redraw() set the boxes without setting off these handlers.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.name = text; });
    // Unlike the other check boxes this one redraws, since the default flag decides whether the
    // active box can be changed.
    connect(default_, &QCheckBox::clicked, this, [this](bool on) {
        state_.isDefault = on;
        redraw();
    });
    connect(active_, &QCheckBox::clicked, this, [this](bool on) { state_.isActive = on; });
    connect(accepting_, &QCheckBox::clicked, this, [this](bool on) { state_.isAcceptingOrders = on; });
    connect(autoPrint_, &QCheckBox::clicked, this, [this](bool on) { state_.autoPrintKot = on; });
    connect(fewer_, &QToolButton::clicked, this, [this] {
        state_.decreaseCopies();
        redraw();
    });
    connect(more_, &QToolButton::clicked, this, [this] {
        state_.increaseCopies();
        redraw();
    });
    connect(printer_, &ChoiceTile::clicked, this, &KitchenEditorSheet::selectPrinter);
    connect(save_, &QPushButton::clicked, this, &KitchenEditorSheet::save);
    connect(close, &QPushButton::clicked, this, [this] { answer_(false); });
    connect(saving_, &BusyState::changed, this, &KitchenEditorSheet::redraw);

    // The device's default kitchen ticket setup, and this kitchen's own.
    auto* scope = new ConsumerScope(container, this);
    scope->bind(printPreferenceProvider(PrintArea::kitchenKot),
        [this](const AsyncValue<std::optional<PrintPreference>>& setup) {
            // Just the first value is taken. Until it arrives defaultLoaded_ stays false and the
            // tile shows the loading text; later values leave defaultSetup_ as it is.
            if (setup.hasValue() && !defaultLoaded_) {
                defaultLoaded_ = true;
                defaultSetup_ = setup.value();
                redraw();
            }
        });
    if (const std::optional<QString> id = state_.id()) {
        runAction(
            this, container.read(receiptPrintPreferencesProvider)->getKitchenOverride(*id),
            [this](const std::optional<PrintPreference>& stored) {
                override_ = stored;
                overrideLoaded_ = true;
                redraw();
            },
            [this](std::exception_ptr error) {
                // A failed read also ends the loading state, or the tile would keep its loading
                // text. override_ stays empty, so a kitchen with its own printer then reads as not
                // configured on this device.
                logFailure("Reading the kitchen's printer")(error);
                overrideLoaded_ = true;
                redraw();
            });
    }
    // Fills the form at once, without waiting for the reads; the printer tile and the Save button
    // have no text before this.
    redraw();
}

// Copies state_ into the widgets and can be run at any time after construction. The name field is
// left out: it already holds what was typed, and setting its text again would move the cursor.
void KitchenEditorSheet::redraw()
{
    const AppTranslations& t = texts();
    default_->setChecked(state_.isDefault);
    active_->setChecked(state_.isActive);
    active_->setEnabled(state_.canChangeActive());
    accepting_->setChecked(state_.isAcceptingOrders);
    autoPrint_->setChecked(state_.autoPrintKot);
    // The title depends on the kitchen's flag and override alone, while the detail line shows the
    // loading text until both reads are done. After that it describes the default setup or the
    // override, whichever the flag selects.
    printer_->setTexts(kitchen_texts::printerTitle(t, state_.useDefaultPrinter, override_),
        isLoadingPrinters()
            ? t.t("settings.kitchens.loading_printer", "Loading printer configuration...")
            : kitchen_texts::preferenceDetails(t, state_.useDefaultPrinter ? defaultSetup_ : override_));
    copies_->setText(QString::number(state_.copies()));
    // With one copy, Fewer is disabled; at KitchenEditorState::maxCopies, More is.
    fewer_->setEnabled(state_.canDecreaseCopies());
    more_->setEnabled(state_.canIncreaseCopies());
    // BusyState::changed leads here, so Save is disabled and renamed while a save runs, which
    // keeps a second click from sending the kitchen twice.
    save_->setEnabled(!saving_->isBusy());
    save_->setText(saving_->isBusy() ? t.t("common.saving", "Saving...") : t.t("common.save", "Save"));
}

void KitchenEditorSheet::selectPrinter()
{
    // A printer preference is stored under the kitchen's id. This check is also what lets
    // useDefaultPrinter() and choosePrinter() dereference state_.id(), so a new caller of theirs
    // must make it too.
    if (!state_.id()) {
        AppFeedback().showInfo(
            texts().t("settings.kitchens.save_first", "Save the kitchen before selecting its printer."));
        return;
    }
    // The texts and the setup are copied for the function that builds the sheet, which then needs
    // nothing from this form's members.
    const AppTranslations t = texts();
    const std::optional<PrintPreference> defaultSetup = defaultSetup_;
    runAction(
        this,
        container_.read(dialogsProvider)
            ->sheet<KitchenPrinterAction>(this,
                [t, defaultSetup](SheetAnswer<KitchenPrinterAction> answer) {
                    return new KitchenPrinterChoiceSheet(t, defaultSetup, std::move(answer));
                }),
        [this](const std::optional<KitchenPrinterAction>& action) {
            // A sheet closed without a choice gives an empty optional, which equals neither
            // action, so nothing changes.
            if (action == KitchenPrinterAction::useDefault) {
                useDefaultPrinter();
            } else if (action == KitchenPrinterAction::choosePrinter) {
                choosePrinter();
            }
        },
        logFailure("Choosing the kitchen's printer"));
}

void KitchenEditorSheet::useDefaultPrinter()
{
    runAction(
        this, container_.read(receiptPrintPreferencesProvider)->clearKitchenPreference(*state_.id()),
        [this] {
            // Runs once the stored preference is cleared; if clearing fails, the tile keeps
            // showing the previous printer. The flag set here reaches the service only with the
            // next Save.
            state_.useDefaultPrinter = true;
            override_.reset();
            redraw();
        },
        logFailure("Removing the kitchen's printer"));
}

void KitchenEditorSheet::choosePrinter()
{
    runAction(
        this, showPrintPreferenceSheet(container_, PrintArea::kitchenKot, this, false, override_),
        [this](const std::optional<PrintPreference>& chosen) {
            // No preference came back, so the stored one and the flag stay as they were.
            if (!chosen) {
                return;
            }
            // A second action, started from the result of the first: the sheet returns the chosen
            // setup, and this stores it. The flag and override_ change only after storing
            // succeeds, so the tile does not show a printer that was not kept.
            runAction(
                this,
                container_.read(receiptPrintPreferencesProvider)->setKitchenPreference(*state_.id(), *chosen),
                [this, chosen] {
                    state_.useDefaultPrinter = false;
                    override_ = chosen;
                    redraw();
                },
                logFailure("Storing the kitchen's printer"));
        },
        logFailure("Choosing the kitchen's printer"));
}

void KitchenEditorSheet::save()
{
    // A blank name gives no body: nothing is sent and the sheet stays open.
    const std::optional<Json> body = state_.body();
    if (!body) {
        return;
    }
    // A kitchen with an id is passed with it, a new one with an empty optional. Running through
    // saving_ is what drives the busy look of the Save button.
    saving_->run(
        container_.read(catalogueSettingsRepositoryProvider)->saveKitchen(*body, state_.id()),
        [this] { answer_(true); },
        // The client has shown why; the sheet keeps its values.
        logFailure("Saving the kitchen", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_kitchen_editor_sheet.cpp"

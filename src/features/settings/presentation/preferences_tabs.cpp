/*
 * Builds two settings pages: one for dark mode and the language, and one for the print defaults of
 * bill, invoice and kitchen ticket. Both draw from bound providers, and a user's change goes out
 * as a task to a store instead of being kept in the widget. The dark mode switch is set with its
 * signals blocked, so showing a mode does not store it. The printing page keeps one tile of
 * widgets per print area, and configuring or clearing an area runs as a coroutine that ends with a
 * short message.
 */
#include "features/settings/presentation/preferences_tabs.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_mode_repository.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/language_picker.h"
#include "shared/widgets/language_picker_model.h"
#include "shared/widgets/switch_list_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace dovrenta {

namespace {

// The bill leaves the switch and shares the final return, which also gives any other value a
// symbol.
AppIcon printAreaIcon(PrintArea area)
{
    switch (area) {
    case PrintArea::kitchenKot:
        return AppIcon::kitchen;
    case PrintArea::invoice:
        return AppIcon::article;
    case PrintArea::bill:
        break;
    }
    return AppIcon::receiptLong;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

// The language selector builds its model on demand through a lambda that holds a reference to the
// shell's container, so the container has to outlive this page.
PreferencesTab::PreferencesTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , darkMode_(new SwitchListTile)
    , language_(
          new AppLanguageSelector(scope().read(dialogsProvider), { .showIcon = true, .showSubtitle = true },
              [&container = shell.container()] { return languagePickerModel(container); }))
{
    darkMode_->setObjectName(QStringLiteral("settingsDarkMode"));
    body()->setSpacing(12);
    body()->addWidget(darkMode_);
    body()->addWidget(divider());
    body()->addWidget(language_);

    // On for a stored dark mode, or for the system mode while the desktop is
    // dark (the theme in force then is the desktop's).
    bind(themeModeProvider, [this](const AsyncValue<ThemeMode>& mode) {
        // Until a mode has been read, and also while it is being read again, the page counts as
        // being in system mode. The switch then shows whether the theme in force is dark.
        const ThemeMode shown = mode.hasValue() && !mode.isLoading() ? mode.value() : ThemeMode::system;
        // setChecked() would otherwise emit toggled, and the handler below would store a mode
        // nobody chose. On a dark desktop in system mode the switch is turned on here; without the
        // blocker that would be stored as a fixed dark mode.
        const QSignalBlocker quiet(darkMode_);
        darkMode_->setChecked(
            shown == ThemeMode::dark || (shown == ThemeMode::system && ThemeColors::of(nullptr).isDark()));
    });
    // The switch has two positions for three modes: on stores dark and off stores light. Once the
    // user has moved it, system mode is no longer what is stored, and this page offers no way back
    // to it.
    connect(darkMode_, &SwitchListTile::toggled, this, [this](bool dark) {
        auto storing
            = scope().read(themeModeRepositoryProvider)->setMode(dark ? ThemeMode::dark : ThemeMode::light);
        run(
            std::move(storing), [] {}, logFailure("Storing the theme mode"));
    });
    language_->followLanguages(shell.container());
    retranslate();
}

// Sets the texts of the dark mode switch. The language selector is left out, as it was told to
// follow the languages in the constructor.
void PreferencesTab::retranslate()
{
    darkMode_->setTexts(t("settings.dark_mode", "Dark mode"),
        t("settings.dark_mode.subtitle", "Applies immediately and stays saved."));
}

// The tiles start with nothing but their area, the widget pointers being null until buildTile()
// fills them. The order of the list is the order of the cards on the page.
PrintingSettingsTab::PrintingSettingsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , note_(new QLabel)
    , tiles_ { { { PrintArea::bill }, { PrintArea::invoice }, { PrintArea::kitchenKot } } }
{
    setTextStyle(note_, TextStyle::bodyMedium, TextTone::variant);
    note_->setWordWrap(true);
    body()->setSpacing(10);
    body()->addWidget(note_);
    // A tile is built before its provider is bound, because show() writes to its labels and
    // buttons. The handler may keep a reference to the tile, since the array is a member of fixed
    // size whose elements do not move.
    for (AreaTile& tile : tiles_) {
        body()->addWidget(buildTile(tile));
        // The value handed over is ignored; show() reads the preference again, so retranslate()
        // can call the same method without having one.
        bind(printPreferenceProvider(tile.area), [this, &tile](const auto&) { show(tile); });
    }
    retranslate();
}

// Creates the widgets of one tile, stores them in `tile` and returns the card that holds them. No
// texts are set here; they come from show(), which depends on the language and the stored
// preference.
QWidget* PrintingSettingsTab::buildTile(AreaTile& tile)
{
    tile.title = new QLabel;
    tile.printer = new QLabel;
    tile.states = new QLabel;
    setTextStyle(tile.title, TextStyle::titleSmall);
    setTextStyle(tile.printer, TextStyle::bodyMedium);
    setTextStyle(tile.states, TextStyle::bodySmall, TextTone::variant);
    // The printer's name is outside text, and as plain text it is drawn letter for letter even if
    // it looks like markup.
    for (QLabel* label : { tile.title, tile.printer, tile.states }) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }
    const QString key = printAreaKey(tile.area);
    tile.configure = new QPushButton;
    tile.configure->setObjectName(u"printConfigure_" + key);
    setButtonStyle(tile.configure, ButtonStyle::tonal);
    tile.clear = new QPushButton;
    tile.clear->setObjectName(u"printClear_" + key);
    setButtonStyle(tile.clear, ButtonStyle::text);
    const PrintArea area = tile.area;
    connect(tile.configure, &QPushButton::clicked, this, [this, area] { configure(area); });
    connect(tile.clear, &QPushButton::clicked, this, [this, area] { clear(area); });

    auto* card = new QFrame;
    setCardStyle(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    auto* avatar = new QLabel;
    avatar->setPixmap(
        AppIcons::pixmap(printAreaIcon(area), ThemeColors::of(this).primary, 24, devicePixelRatioF()));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(tile.title);
    column->addWidget(tile.printer);
    column->addWidget(tile.states);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(tile.configure);
    buttons->addWidget(tile.clear);
    buttons->addStretch(1);
    column->addSpacing(6);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    return card;
}

// Two kinds of absence become one: a null pointer means the provider has no value yet, and a value
// that is itself empty means nothing is stored for the area. Callers see std::nullopt for both.
std::optional<PrintPreference> PrintingSettingsTab::preferenceOf(PrintArea area) const
{
    const AsyncValue<std::optional<PrintPreference>> stored = scope().read(printPreferenceProvider(area));
    const std::optional<PrintPreference>* value = stored.valueOrNull();
    return value ? *value : std::nullopt;
}

QString PrintingSettingsTab::areaLabel(PrintArea area) const
{
    return texts().t(printAreaLabelKey(area), printAreaLabel(area));
}

// Writes all texts of a tile from the stored preference. Without one it reads "System print dialog
// - Not set" over "Preview off - Fallback on", and Clear is disabled as there is nothing to clear.
// A preference whose printer name is missing or blank also names the system dialog, but still
// shows its paper size.
void PrintingSettingsTab::show(AreaTile& tile)
{
    const std::optional<PrintPreference> preference = preferenceOf(tile.area);
    const QString printer
        = preference && preference->printerName && !preference->printerName->trimmed().isEmpty()
        ? *preference->printerName
        : t("settings.print.system_dialog", "System print dialog");
    const QString size
        = preference ? receiptPrintSizeLabel(preference->size) : t("settings.print.not_set", "Not set");
    const bool preview = preference && preference->effectivePreview();
    // Without a preference the fallback counts as on, while the preview above counts as off.
    const bool fallback = !preference || preference->fallbackToDialog;
    tile.title->setText(areaLabel(tile.area));
    tile.printer->setText(printer + QStringLiteral(" - ") + size);
    tile.states->setText((preview ? t("settings.print.preview.on", "Preview on")
                                  : t("settings.print.preview.off", "Preview off"))
        + QStringLiteral(" - ")
        + (fallback ? t("settings.print.fallback.on", "Fallback on")
                    : t("settings.print.fallback.off", "Fallback off")));
    tile.configure->setText(t("settings.print.configure", "Configure"));
    tile.clear->setText(t("common.clear", "Clear"));
    tile.clear->setEnabled(preference.has_value());
}

void PrintingSettingsTab::retranslate()
{
    note_->setText(t("settings.print.device_only", "Print defaults are saved only on this device."));
    for (AreaTile& tile : tiles_) {
        show(tile);
    }
}

void PrintingSettingsTab::configure(PrintArea area)
{
    ProviderContainer& container = this->container();
    // The lambda captures nothing on purpose of lifetime: it is a temporary that is gone after
    // this statement, while the coroutine may wait for the sheet much longer. Parameters are kept
    // in the coroutine itself, captures are not. The container is passed by reference and must
    // outlive the task.
    auto configuring = [](ProviderContainer& container, PrintArea area, QPointer<QWidget> context,
                           std::optional<PrintPreference> current) -> QCoro::Task<bool> {
        auto asking = showPrintPreferenceSheet(container, area, context, true, current);
        const std::optional<PrintPreference> chosen = co_await std::move(asking);
        // The sheet was closed without a choice. Nothing is stored, and the false result keeps the
        // success message below from appearing.
        if (!chosen) {
            co_return false;
        }
        auto storing = savePrintPreference(container, *chosen);
        co_await std::move(storing);
        co_return true;
    }(container, area, this, preferenceOf(area));
    run(
        std::move(configuring),
        [this, area](bool saved) {
            if (saved) {
                AppFeedback().showSnackBar(FeedbackKind::info,
                    t("settings.print.saved", "{area} print default saved.")
                        .replace(QStringLiteral("{area}"), areaLabel(area)));
            }
        },
        logFailure("Saving a print default"));
}

// Removes the stored preference of the area without asking first. As in configure(), the coroutine
// gets what it needs as parameters.
void PrintingSettingsTab::clear(PrintArea area)
{
    ProviderContainer& container = this->container();
    auto clearing = [](ProviderContainer& container, PrintArea area) -> QCoro::Task<> {
        auto removing = container.read(receiptPrintPreferencesProvider)->clearPreference(area);
        co_await std::move(removing);
        // The provider is invalidated after the removal has finished, so that it does not read the
        // old preference again. If the removal throws, this line and the message are skipped and
        // the tile stays as it was.
        container.invalidate(printPreferenceProvider(area));
    }(container, area);
    run(
        std::move(clearing),
        [this] {
            AppFeedback().showSnackBar(
                FeedbackKind::info, t("settings.print.cleared", "Print default cleared."));
        },
        logFailure("Clearing a print default"));
}

} // namespace dovrenta

#include "moc_preferences_tabs.cpp"

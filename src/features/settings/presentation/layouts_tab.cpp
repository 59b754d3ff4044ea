/*
 * Builds the settings page where the dining areas and their tables are listed, added and edited.
 * The page follows diningAreasProvider: each new state passes through show(), which switches a
 * stack between a loading ring, a failure text and the list of cards. A card or its buttons open a
 * dialog, whose Save checks the input, builds a draft and hands the saving task to saveFrom(). The
 * cards are thrown away and built again whenever the list or the language changes, so nothing may
 * keep a pointer to one. The last list and the last error are kept so that a language change can
 * draw them again without loading.
 */
#include "features/settings/presentation/layouts_tab.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/failure_text.h"
#include "core/utils/form_validators.h"
#include "features/pos/presentation/table_qr_sheet.h"
#include "features/settings/application/settings_forms.h"
#include "features/settings/application/settings_saves.h"
#include "features/settings/data/dining_layout_repository.h"
#include "features/settings/presentation/settings_widgets.h"
#include "shared/theme/dialog_parts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/circle_label.h"
#include "shared/widgets/switch_list_tile.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>

namespace dovrenta {

namespace {

// The button shows a symbol and no text, so the tip also serves as its accessible name. It is made
// without a parent; the layout it is added to gives it one and with that an owner.
QToolButton* iconButton(AppIcon icon, const QString& tip, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSurfaceVariant));
    button->setIconSize({ 20, 20 });
    button->setToolTip(plainToolTip(tip));
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Plain text is forced because a QLabel otherwise guesses the format, and a name or error
// containing tags would be drawn as markup.
QLabel* wrapped(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The dialog's Cancel and Save at its bottom right.
std::pair<QPushButton*, QPushButton*> dialogButtons(
    QDialog* dialog, const QString& cancel, const QString& save)
{
    QPushButton* cancelButton = dialogButton(cancel, "layoutCancel", ButtonStyle::text);
    QPushButton* saveButton = dialogButton(save, "layoutSave", ButtonStyle::filled);
    // As the dialog's default button, Save is also pressed by Enter.
    saveButton->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancelButton);
    row->addWidget(saveButton);
    // addLayout() belongs to the box layouts and not to QLayout, hence the cast. It is unchecked,
    // so the dialog passed in must have a QVBoxLayout as its layout.
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    // Cancel is wired here because it just closes the dialog. Save is left to the caller, which
    // has to check the fields first.
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return { cancelButton, saveButton };
}

// Appends a captioned field at the bottom of the dialog, so the order of the calls is the order on
// screen. The field comes back filled but without a validator; callers that need one set it
// themselves.
QLineEdit* dialogField(QDialog* dialog, const QString& label, const char* objectName, const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(QString::fromLatin1(objectName));
    QLabel* caption = fieldLabel();
    caption->setText(label);
    dialog->layout()->addWidget(labeledField(caption, field));
    return field;
}

// Appends a switch below what the dialog already holds. The state is set before the caller can
// connect to the switch, so a caller that depends on it has to apply the first state itself.
SwitchListTile* dialogSwitch(QDialog* dialog, const QString& title, const QString& subtitle, bool on)
{
    auto* tile = new SwitchListTile(title, subtitle);
    tile->setChecked(on);
    dialog->layout()->addWidget(tile);
    return tile;
}

} // namespace

// Builds the three pages once, then sets the texts and binds the provider last, when every widget
// that show() touches exists. During the first retranslate() the stack still stands on page 0, so
// neither the failure nor the cards are drawn yet.
LayoutsTab::LayoutsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , states_(new QStackedWidget)
    , errorText_(wrapped(TextStyle::bodyMedium, TextTone::error))
    , tryAgain_(new QPushButton)
    , addArea_(new QPushButton)
    , empty_(wrapped(TextStyle::bodyMedium, TextTone::variant))
    , cards_(new QWidget)
    , cardColumn_(new QVBoxLayout(cards_))
{
    QWidget* loading = loadingRing();

    auto* failure = new QWidget;
    auto* failureLayout = new QVBoxLayout(failure);
    failureLayout->setContentsMargins(0, 12, 0, 12);
    errorText_->setObjectName(QStringLiteral("layoutError"));
    errorText_->setAlignment(Qt::AlignCenter);
    tryAgain_->setObjectName(QStringLiteral("layoutTryAgain"));
    setButtonStyle(tryAgain_, ButtonStyle::tonal);
    failureLayout->addWidget(errorText_);
    failureLayout->addWidget(tryAgain_, 0, Qt::AlignHCenter);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    addArea_->setObjectName(QStringLiteral("layoutAddArea"));
    addArea_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onPrimary));
    setButtonStyle(addArea_, ButtonStyle::filled);
    listLayout->addWidget(trailingRow(addArea_));
    empty_->setObjectName(QStringLiteral("layoutEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    listLayout->addWidget(empty_);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(12);
    listLayout->addWidget(cards_);

    // The order of these three calls fixes the page numbers used elsewhere in the class: 0 is the
    // loading ring, 1 the failure, 2 the list. A new page belongs at the end, or the numbers in
    // retranslate(), show() and showAreas() must change with it.
    states_->addWidget(loading);
    states_->addWidget(failure);
    states_->addWidget(list);
    body()->addWidget(states_);

    connect(tryAgain_, &QPushButton::clicked, this, [this] { container().reload(diningAreasProvider); });
    connect(addArea_, &QPushButton::clicked, this, [this] { openAreaDialog(std::nullopt); });
    retranslate();
    bind(diningAreasProvider, [this](const AsyncValue<QList<DiningArea>>& areas) { show(areas); });
}

// The fixed texts are simply set again. The failure text and the cards have the language baked in
// when they are made, so the page showing now is redrawn from failure_ or shown_. Redrawn cards
// start unfolded, whatever was folded before.
void LayoutsTab::retranslate()
{
    tryAgain_->setText(t("common.try_again", "Try again"));
    addArea_->setText(t("settings.layout.add_area", "Add area"));
    empty_->setText(t("settings.layout.empty_areas", "No dining areas added yet."));
    if (states_->currentIndex() == 1) {
        showFailure();
    } else if (states_->currentIndex() == 2) {
        showAreas(shown_);
    }
}

// Puts the general sentence on the first line and the text for the stored error on the second.
// failure_ must be set before the call.
void LayoutsTab::showFailure()
{
    errorText_->setText(t("settings.layout.load_failed", "The dining areas and tables could not be loaded.")
        + u'\n' + failureText(texts(), failure_));
}

// Three outcomes, tested in this order. A list that is loading again or free of an error is shown,
// so a reload does not flash the ring over it. Loading without a list shows the ring. What remains
// is a failure, and that includes an old list whose reload has ended with an error: with a value,
// an error and no loading running, the first test fails and the failure page replaces the list.
void LayoutsTab::show(const AsyncValue<QList<DiningArea>>& areas)
{
    // While a reload runs the previous list stays.
    if (const QList<DiningArea>* value = areas.valueOrNull();
        value && (areas.isLoading() || !areas.hasError())) {
        showAreas(*value);
        return;
    }
    if (areas.isLoading()) {
        states_->setCurrentIndex(0);
        return;
    }
    // The error is stored before showFailure() reads it, and it stays stored so that retranslate()
    // can word it in another language.
    failure_ = areas.error();
    showFailure();
    states_->setCurrentIndex(1);
}

// Replaces all cards with new ones for `areas` and brings the list page to the front, with either
// the cards or the empty note visible.
void LayoutsTab::showAreas(const QList<DiningArea>& areas)
{
    // When retranslate() calls this, `areas` is shown_ itself. The assignment then changes
    // nothing, and the loop below still reads the full list; clearing shown_ first would empty
    // both.
    shown_ = areas;
    // takeAt() hands over the layout item, and deleting an item does not delete the widget it
    // manages. Both are therefore deleted, the widget first while the item can still name it.
    while (QLayoutItem* item = cardColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DiningArea& area : areas) {
        cardColumn_->addWidget(areaCard(area));
    }
    empty_->setVisible(areas.isEmpty());
    cards_->setVisible(!areas.isEmpty());
    states_->setCurrentIndex(2);
}

// Builds one card: a header with the fold button, name, summary, Edit and Add table, and below it
// the rows of the tables. The card has no parent yet; showAreas() adds it to the column, which
// takes it over.
QWidget* LayoutsTab::areaCard(const DiningArea& area)
{
    auto* card = new QFrame;
    card->setObjectName(u"layoutArea_" + area.id);
    setCardStyle(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* expand
        = iconButton(AppIcon::expandLess, t("common.collapse", "Collapse"), QStringLiteral("layoutExpand"));
    // The button is checked before its toggled signal is connected further down, so the handler
    // does not run now. The symbol and tip given above must therefore already suit an open card.
    expand->setCheckable(true);
    expand->setChecked(true);
    QLabel* title = wrapped(TextStyle::titleSmall);
    showRecordText(title, area.name);
    // The parts are joined with " - ". In English an active area on floor 2 with three tables
    // reads "Floor 2 - 3 tables - Active"; without a floor the first part is left out and no
    // separator remains in front.
    QStringList parts;
    if (area.floor) {
        parts.append(t("tables.floor", "Floor {floor}").replace(QStringLiteral("{floor}"), *area.floor));
    }
    parts.append(texts().plural(
        "settings.layout.tables_count", area.tables.size(), "{count} table", "{count} tables"));
    parts.append(area.isActive ? t("common.active", "Active") : t("common.inactive", "Inactive"));
    QLabel* subtitle = wrapped(TextStyle::bodySmall, TextTone::variant);
    subtitle->setText(parts.join(QStringLiteral(" - ")));
    // From here on `texts` is this layout and hides the texts() method of the class. Translations
    // that go through texts() have to be made above this line, as the plural count is.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    header->addWidget(expand, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    QToolButton* edit = iconButton(
        AppIcon::edit, t("settings.layout.edit_area", "Edit area"), QStringLiteral("layoutEditArea"));
    QToolButton* addTable = iconButton(
        AppIcon::add, t("settings.layout.add_table", "Add table"), QStringLiteral("layoutAddTable"));
    header->addWidget(edit, 0, Qt::AlignTop);
    header->addWidget(addTable, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* tables = new QWidget;
    auto* tableColumn = new QVBoxLayout(tables);
    tableColumn->setContentsMargins(0, 4, 0, 0);
    tableColumn->setSpacing(4);
    if (area.tables.isEmpty()) {
        QLabel* none = wrapped(TextStyle::titleSmall);
        none->setText(t("settings.layout.no_tables", "No tables yet"));
        QLabel* hint = wrapped(TextStyle::bodySmall, TextTone::variant);
        hint->setText(
            t("settings.layout.no_tables_message", "Add tables to make this area selectable in POS."));
        tableColumn->addWidget(none);
        tableColumn->addWidget(hint);
    }
    for (const DiningTable& table : area.tables) {
        tableColumn->addWidget(tableRow(area, table));
    }
    column->addWidget(tables);

    // `tables` is the context of the connection, so the handler ends with the widget it hides.
    // Folding lives in the widgets alone and is not stored.
    connect(expand, &QToolButton::toggled, tables, [expand, tables, this](bool open) {
        tables->setVisible(open);
        expand->setIcon(
            AppIcons::icon(open ? AppIcon::expandLess : AppIcon::expandMore, &ThemeColors::onSurfaceVariant));
        expand->setToolTip(
            plainToolTip(open ? t("common.collapse", "Collapse") : t("common.expand", "Expand")));
    });
    // The handlers hold a copy of the area, because the parameter refers to an entry of a list
    // that may be gone by the time of the click. The dialog thus starts from the values the card
    // was drawn with.
    connect(edit, &QToolButton::clicked, this, [this, area] { openAreaDialog(area); });
    connect(addTable, &QToolButton::clicked, this, [this, area] { openTableDialog(area, std::nullopt); });
    return card;
}

// Builds one table row: the seats in a circle, the name above a line such as "4 seats - Active",
// then the QR and Edit buttons. The area comes along because both the QR sheet and the edit dialog
// need it as well as the table.
QWidget* LayoutsTab::tableRow(const DiningArea& area, const DiningTable& table)
{
    auto* row = new QWidget;
    row->setObjectName(u"layoutTable_" + table.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(new CircleLabel(QString::number(table.seatCount), 36, 13, QFont::Bold));
    QLabel* name = wrapped(TextStyle::titleSmall);
    showRecordText(name, table.name);
    QLabel* line = wrapped(TextStyle::bodySmall, TextTone::variant);
    // texts() has to be called before the layout below is declared, since that local takes over
    // the name.
    line->setText(texts().plural("tables.seats_count", table.seatCount, "{count} seat", "{count} seats")
        + QStringLiteral(" - ")
        + (table.isActive ? t("common.active", "Active") : t("common.inactive", "Inactive")));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    QToolButton* qr
        = iconButton(AppIcon::openInNew, t("table.qr.title", "Table QR"), QStringLiteral("layoutTableQr"));
    QToolButton* edit = iconButton(
        AppIcon::edit, t("settings.layout.edit_table", "Edit table"), QStringLiteral("layoutEditTable"));
    layout->addWidget(qr);
    layout->addWidget(edit);
    // Showing the sheet is a task, so the click returns at once. Nothing is left to do after it
    // ends, and a failure is logged without a message on this page.
    connect(qr, &QToolButton::clicked, this, [this, area, table] {
        run(
            showTableQrSheet(container(), area, this, table), [] {}, logFailure("Showing the table QR"));
    });
    connect(edit, &QToolButton::clicked, this, [this, area, table] { openTableDialog(area, table); });
    return row;
}

// One dialog serves both cases: without an area it adds one, with an area it starts from its
// values and keeps its identity on saving. It returns while the dialog is still open.
QDialog* LayoutsTab::openAreaDialog(const std::optional<DiningArea>& area)
{
    const QString title
        = area ? t("settings.layout.edit_area", "Edit area") : t("settings.layout.add_area", "Add area");
    QDialog* dialog = newThemedDialog(this, "layoutAreaDialog", title);
    // Closing destroys the dialog with its fields, so a pointer returned from here must not be
    // used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->layout()->addWidget(dialogTitle(title));
    QLineEdit* name = dialogField(
        dialog, t("settings.layout.area_name", "Area name"), "areaName", area ? area->name : QString());
    QLineEdit* floor = dialogField(dialog, t("settings.layout.floor_optional", "Floor (optional)"),
        "areaFloor", area ? area->floor.value_or(QString()) : QString());
    // Letters start allowed when the edited area already has a floor that is not numeric, such as
    // "1C"; otherwise the digits validator would stand against the stored value from the start.
    // For a new area the switch starts off.
    SwitchListTile* letters
        = dialogSwitch(dialog, t("settings.layout.allow_floor_labels", "Allow letters/symbols"),
            t("settings.layout.allow_floor_labels_subtitle", "Use for floors like 1C or 13 - A."),
            area && !isNumericFloor(area->floor));
    letters->setObjectName(QStringLiteral("areaLetters"));
    SwitchListTile* active
        = dialogSwitch(dialog, t("common.active", "Active"), {}, area ? area->isActive : true);
    active->setObjectName(QStringLiteral("areaActive"));
    // The pattern also accepts an empty text, as the floor is optional. The field owns the
    // validator, and taking it off with nullptr does not delete it, so the same one can be put
    // back each time the switch changes.
    auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), floor);
    // Without letters the floor takes digits as they are typed; what it holds stays.
    const auto followLetters = [floor, digitsOnly](bool allowed) {
        // Setting a validator limits further typing but leaves the present text alone. With "1C"
        // typed and the switch then turned off, "1C" stays in the field, which is why Save asks
        // checkArea() with the switch's state again.
        floor->setValidator(allowed ? nullptr : digitsOnly);
        floor->setInputMethodHints(allowed ? Qt::ImhNone : Qt::ImhDigitsOnly);
    };
    // The switch got its state before the connection below existed, so the matching validator is
    // set once by hand.
    followLetters(letters->isChecked());
    connect(letters, &SwitchListTile::toggled, floor, followLetters);
    const auto [cancel, save] = dialogButtons(dialog, t("common.cancel", "Cancel"), t("common.save", "Save"));
    // `save = save` gives the lambda an ordinary pointer of its own instead of capturing the
    // structured binding. The optional area is copied too, since the caller's object need not
    // outlive the dialog.
    connect(
        save, &QPushButton::clicked, dialog, [this, dialog, save = save, name, floor, letters, active, area] {
            // Input to be ignored leaves the dialog open without a word, a floor that needs
            // letters leaves it open with a warning, and `save` alone goes on to the draft.
            switch (checkArea(name->text(), floor->text(), letters->isChecked())) {
            case LayoutInput::ignore:
                return;
            case LayoutInput::floorNeedsLetters:
                AppFeedback().showSnackBar(FeedbackKind::warning,
                    t("settings.layout.floor_label_warning",
                        "Enable letters/symbols to use a custom floor label."));
                return;
            case LayoutInput::save:
                break;
            }
            DiningAreaDraft draft { .name = name->text().trimmed(),
                .floor = FormValidators::optionalText(floor->text()),
                .isActive = active->isChecked() };
            // An edited area passes on its id and its place in the order, so neither is changed by
            // the edit. A new area leaves both at the draft's own defaults.
            if (area) {
                draft.id = area->id;
                draft.sortOrder = area->sortOrder;
            }
            saveFrom(dialog, save, settings_saves::saveDiningArea(container(), std::move(draft)));
        });
    // open() makes the dialog modal to its window and returns immediately, unlike exec(), so the
    // method can give the dialog back. The name gets the focus afterwards, ready for typing.
    dialog->open();
    name->setFocus();
    return dialog;
}

// Works like the area dialog, with `table` deciding between adding and editing. The area is fixed
// by the caller, and a new table is offered with 4 seats.
QDialog* LayoutsTab::openTableDialog(const DiningArea& area, const std::optional<DiningTable>& table)
{
    const QString title
        = table ? t("settings.layout.edit_table", "Edit table") : t("settings.layout.add_table", "Add table");
    QDialog* dialog = newThemedDialog(this, "layoutTableDialog", title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->layout()->addWidget(dialogTitle(title));
    QLineEdit* name = dialogField(
        dialog, t("settings.layout.table_name", "Table name"), "tableName", table ? table->name : QString());
    QLineEdit* seats = dialogField(dialog, t("settings.layout.seats", "Seats"), "tableSeats",
        QString::number(table ? table->seatCount : 4));
    // At most four digits can be typed, so 9999 is the largest number and the fifth digit of 12345
    // is refused. The empty text passes here because the field must be clearable while typing;
    // checkTable() judges it on Save.
    seats->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), seats));
    seats->setInputMethodHints(Qt::ImhDigitsOnly);
    SwitchListTile* active
        = dialogSwitch(dialog, t("common.active", "Active"), {}, table ? table->isActive : true);
    active->setObjectName(QStringLiteral("tableActive"));
    const auto [cancel, save] = dialogButtons(dialog, t("common.cancel", "Cancel"), t("common.save", "Save"));
    connect(
        save, &QPushButton::clicked, dialog, [this, dialog, save = save, name, seats, active, area, table] {
            // Any result but `save` leaves the dialog open as it is and gives no message.
            if (checkTable(name->text(), seats->text()) != LayoutInput::save) {
                return;
            }
            // A table stays in the area the dialog was opened for.
            DiningTableDraft draft { .diningAreaId = area.id,
                .name = name->text().trimmed(),
                .seatCount = parseSeats(seats->text()),
                .isActive = active->isChecked() };
            // An edited table keeps its id and its place in the order; a new one leaves them at
            // the draft's defaults.
            if (table) {
                draft.id = table->id;
                draft.sortOrder = table->sortOrder;
            }
            saveFrom(dialog, save, settings_saves::saveDiningTable(container(), std::move(draft)));
        });
    dialog->open();
    name->setFocus();
    return dialog;
}

// Takes over the saving task and ties its end to the dialog. The button is disabled in the same
// click that made the task, so no second press can get in and save twice.
void LayoutsTab::saveFrom(QDialog* dialog, QPushButton* saveButton, QCoro::Task<> save)
{
    saveButton->setEnabled(false);
    // accept() closes the dialog, and because of WA_DeleteOnClose the button goes with it; that is
    // why the button is enabled again on the failure path and not after success.
    runAction(
        dialog, std::move(save), [dialog] { dialog->accept(); },
        [saveButton](std::exception_ptr error) {
            saveButton->setEnabled(true);
            // logFailure() returns a handler, which is called here with the error, so the failure
            // is logged at debug level as well as reopening Save.
            logFailure("Saving the dining layout", QtDebugMsg)(error);
        });
}

} // namespace dovrenta

#include "moc_layouts_tab.cpp"

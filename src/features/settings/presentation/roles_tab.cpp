/*
 * Lets the user choose a role, see its permissions grouped by module, switch them one by one,
 * reset them and add a role of their own. The payload from rolePermissionsProvider is kept in
 * payload_, and showPayload() derives the shown role, the role field and the whole permission
 * editor from it. A change of role redraws from that copy, while a changed permission or a reset
 * runs as a task under saving_, which locks the switches and the reset button. The role picker is
 * a separate searchable sheet that answers with a slug.
 */
#include "features/settings/presentation/roles_tab.h"

#include "core/localization/app_localization_providers.h"
#include "core/localization/app_translations.h"
#include "core/localization/translation_key.h"
#include "core/utils/form_validators.h"
#include "features/settings/application/settings_forms.h"
#include "features/settings/application/settings_saves.h"
#include "features/settings/presentation/settings_widgets.h"
#include "shared/theme/dialog_parts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/switch_list_tile.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace dovrenta {

namespace {

AppIcon roleIcon(const RoleDefinition& role)
{
    return role.isSystem ? AppIcon::lock : AppIcon::verifiedUser;
}

// A default role by its name in the selected language; a custom role by the name it was given.
QString roleName(const AppTranslations& texts, const RoleDefinition& role)
{
    // A default role is looked up under a key made from its slug, for example "role.manager" for
    // the slug "manager"; the name it came with is the fallback text.
    return role.isSystem ? texts.t(u"role."_qs + role.slug, role.name) : role.name;
}

QString roleKind(const AppTranslations& texts, const RoleDefinition& role)
{
    return role.isSystem ? texts.t("settings.roles.default_role", "Default role")
                         : texts.t("settings.roles.custom_role", "Custom role");
}

// The status says both whether the permission holds and whether that comes from the role's default
// or from a change made here. The denied default shares the final return, so the function has a
// text for any value.
QString statusText(const AppTranslations& texts, RolePermissionStatus status)
{
    switch (status) {
    case RolePermissionStatus::customAllowed:
        return texts.t("settings.roles.custom_allowed", "Custom allowed");
    case RolePermissionStatus::customDenied:
        return texts.t("settings.roles.custom_denied", "Custom denied");
    case RolePermissionStatus::defaultAllowed:
        return texts.t("settings.roles.default_allowed", "Default allowed");
    case RolePermissionStatus::defaultDenied:
        break;
    }
    return texts.t("settings.roles.default_denied", "Default denied");
}

// Tooltip and accessible name are not set here, because they depend on the language and are given
// in retranslate().
QToolButton* toolButton(AppIcon icon, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, &ThemeColors::onSurfaceVariant));
    button->setIconSize({ 22, 22 });
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Mouse events pass through the label to the widget beneath. The labels lying on the role field
// need this, or a click on the role's name would not press the button.
QLabel* passiveLabel(TextStyle style, TextTone tone = TextTone::normal)
{
    auto* label = new QLabel;
    setTextStyle(label, style, tone);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Works on its own copies of the texts and roles, so a reload of the payload while the sheet is
// open does not change the rows under the user's hand.
RolePickerSheet::RolePickerSheet(AppTranslations texts, QList<RoleDefinition> roles, QString shownSlug,
    std::function<void(QString)> answer, QWidget* parent)
    : QWidget(parent)
    , texts_(std::move(texts))
    , roles_(std::move(roles))
    , shownSlug_(std::move(shownSlug))
    , answer_(std::move(answer))
    , search_(new QLineEdit)
    , list_(new QVBoxLayout)
    , noneFound_(new QLabel)
{
    setObjectName(QStringLiteral("rolePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    QLabel* title = passiveLabel(TextStyle::titleMedium);
    title->setText(texts_.t("settings.roles.select", "Select role"));
    column->addWidget(title);

    search_->setObjectName(QStringLiteral("roleSearch"));
    search_->setPlaceholderText(texts_.t("settings.roles.search", "Search roles"));
    search_->setAccessibleName(search_->placeholderText());
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(
        AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    clear->setToolTip(plainToolTip(texts_.t("common.clear_search", "Clear search")));
    clear->setVisible(false);
    // Clearing the text emits textChanged, so the handler below also hides this symbol and brings
    // back the full list.
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, this, [this, clear] {
        // A search of blanks counts as empty for the symbol, so it stays hidden although the field
        // holds characters.
        clear->setVisible(!search_->text().trimmed().isEmpty());
        filter();
    });
    column->addWidget(search_);

    auto* rows = new QWidget;
    list_->setParent(nullptr);
    rows->setLayout(list_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    noneFound_->setObjectName(QStringLiteral("roleNoneFound"));
    noneFound_->setText(texts_.t("settings.roles.none_found", "No roles found."));
    setTextStyle(noneFound_, TextStyle::bodyMedium, TextTone::variant);
    noneFound_->setAlignment(Qt::AlignCenter);
    column->addWidget(noneFound_);
    // The first fill with an empty search. It also settles whether the note about no roles found
    // is visible.
    filter();
    // The search takes the keyboard once the sheet is shown.
    QTimer::singleShot(0, search_, [search = search_] { search->setFocus(); });
}

// Deletes all rows and builds new ones for the roles that match the search. It runs from the
// constructor and from the search field, not from a row's click, so a row is not deleted while its
// own signal is being handled.
void RolePickerSheet::filter()
{
    for (ChoiceTile* row : std::as_const(rows_)) {
        delete row;
    }
    rows_.clear();
    for (const RoleDefinition& role : filterRoles(roles_, search_->text())) {
        QString subtitle = roleKind(texts_, role);
        // The description is optional. A custom role with the description "Weekend staff" reads
        // "Custom role - Weekend staff" in English; without one the kind stands alone.
        if (role.description) {
            subtitle += QStringLiteral(" - ") + *role.description;
        }
        auto* row = new ChoiceTile(roleIcon(role), roleName(texts_, role), subtitle);
        row->setObjectName(u"roleRow_" + role.slug);
        row->setChecked(role.slug == shownSlug_);
        // The click comes long after this loop, so the handler keeps a copy of the slug and not a
        // reference to the role.
        const QString slug = role.slug;
        connect(row, &ChoiceTile::clicked, this, [this, slug] { answer_(slug); });
        list_->addWidget(row);
        rows_.append(row);
    }
    noneFound_->setVisible(rows_.isEmpty());
}

// Builds the pages and the role field once, connects the buttons, and binds the payload last. The
// permission switches are not made here, as they depend on the payload. The retranslate() before
// the binding finds payload_ empty and sets just the fixed texts.
RolesPermissionsTab::RolesPermissionsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , states_(new QStackedWidget)
    , error_(new SettingsInlineError)
    , roleField_(new QPushButton)
    , roleIcon_(passiveLabel(TextStyle::bodyMedium))
    , roleName_(passiveLabel(TextStyle::titleSmall))
    , roleKind_(passiveLabel(TextStyle::bodySmall, TextTone::variant))
    , addRole_(toolButton(AppIcon::add, QStringLiteral("rolesAdd")))
    , permissionsTitle_(passiveLabel(TextStyle::titleMedium))
    , reset_(toolButton(AppIcon::refresh, QStringLiteral("rolesReset")))
    , editor_(new QScrollArea)
    , saving_(new BusyState(this))
{
    QWidget* loading = loadingRing();
    auto* failure = new QWidget;
    auto* failureLayout = new QVBoxLayout(failure);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->addWidget(error_);
    failureLayout->addStretch(1);

    // The role field: symbol, name and kind, and the expand symbol.
    roleField_->setObjectName(QStringLiteral("rolesField"));
    // The button itself has no text; its content is a layout of labels placed on it. A QPushButton
    // takes its size hint from its own text and symbol and not from such a layout, so the height
    // is given by hand.
    setButtonStyle(roleField_, ButtonStyle::outlined);
    roleField_->setMinimumHeight(56);
    roleField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* fieldRow = new QHBoxLayout(roleField_);
    fieldRow->setContentsMargins(14, 6, 12, 6);
    fieldRow->setSpacing(10);
    auto* fieldTexts = new QVBoxLayout;
    fieldTexts->setSpacing(0);
    fieldTexts->addWidget(roleName_);
    fieldTexts->addWidget(roleKind_);
    QLabel* expand = passiveLabel(TextStyle::bodyMedium);
    expand->setPixmap(AppIcons::pixmap(
        AppIcon::expandMore, ThemeColors::of(this).onSurfaceVariant, 22, devicePixelRatioF()));
    fieldRow->addWidget(roleIcon_);
    fieldRow->addLayout(fieldTexts, 1);
    fieldRow->addWidget(expand);

    auto* selector = new QHBoxLayout;
    selector->setSpacing(8);
    selector->addWidget(roleField_, 1);
    selector->addWidget(addRole_);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(permissionsTitle_, 1);
    toolbar->addWidget(reset_);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setWidgetResizable(true);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    contentColumn->addLayout(selector);
    contentColumn->addLayout(toolbar);
    contentColumn->addWidget(editor_, 1);

    // The order gives the page numbers used below: 0 the loading ring, 1 the error, 2 the content.
    states_->addWidget(loading);
    states_->addWidget(failure);
    states_->addWidget(content);
    body()->addWidget(states_, 1);

    connect(roleField_, &QPushButton::clicked, this, &RolesPermissionsTab::pickRole);
    connect(addRole_, &QToolButton::clicked, this, &RolesPermissionsTab::openCreateDialog);
    connect(reset_, &QToolButton::clicked, this, &RolesPermissionsTab::resetRole);
    connect(saving_, &BusyState::changed, this, &RolesPermissionsTab::redrawBusy);
    retranslate();
    bind(rolePermissionsProvider,
        [this](const AsyncValue<RolePermissionsPayload>& payload) { show(payload); });
}

// The tooltips are set first, since the accessible names are read back from them. The role names
// and permission rows are translated when they are made, so with a payload at hand they are built
// again.
void RolesPermissionsTab::retranslate()
{
    addRole_->setToolTip(plainToolTip(t("settings.roles.add", "Add role")));
    addRole_->setAccessibleName(addRole_->toolTip());
    permissionsTitle_->setText(t("settings.roles.permissions", "Permissions"));
    reset_->setToolTip(plainToolTip(t("settings.roles.reset_permissions", "Reset permissions")));
    reset_->setAccessibleName(reset_->toolTip());
    if (payload_) {
        showPayload();
    }
}

// A payload without an error is stored and drawn, even while it loads again. Loading with nothing
// stored shows the ring. A finished failure shows the error page. In the remaining case, loading
// after an error with a payload still stored, nothing happens and the page stays as it is.
void RolesPermissionsTab::show(const AsyncValue<RolePermissionsPayload>& payload)
{
    if (const RolePermissionsPayload* value = payload.valueOrNull(); value && !payload.hasError()) {
        payload_ = *value;
        showPayload();
        return;
    }
    if (payload.isLoading() && !payload_) {
        states_->setCurrentIndex(0);
        return;
    }
    if (payload.hasError() && !payload.isLoading()) {
        // Dropping the old payload makes the next attempt show the ring, as the loading test above
        // requires that none is stored. It also keeps retranslate() from drawing the old roles
        // over the error.
        payload_.reset();
        error_->showFailure(texts(),
            t("settings.roles.load_failed", "The roles and permissions could not be loaded."),
            payload.error(), [this] { container().reload(rolePermissionsProvider); });
        states_->setCurrentIndex(1);
    }
}

// Draws everything from payload_, which must be set. It is called for a new payload, another
// language, another role and a permission that could not be saved, so it must be repeatable
// without side effects on the service.
void RolesPermissionsTab::showPayload()
{
    if (payload_->roles.isEmpty()) {
        error_->showMessage(t("settings.roles.none_set_up", "No roles are set up for this restaurant yet."),
            t("common.retry", "Retry"));
        states_->setCurrentIndex(1);
        return;
    }
    // The role is looked up again on each call, because shown_ has to carry the permissions of the
    // newest payload. The lines below use it without a check, which is why the empty list was
    // dealt with first.
    shown_ = shownRole(payload_->roles, selectedSlug_);
    // The first role shown is remembered as the selection. From then on later payloads are
    // searched for that slug, even if the user never opened the picker.
    if (selectedSlug_.isEmpty()) {
        selectedSlug_ = shown_->slug;
    }
    const AppTranslations texts = this->texts();
    roleIcon_->setPixmap(
        AppIcons::pixmap(roleIcon(*shown_), ThemeColors::of(this).primary, 22, devicePixelRatioF()));
    showRecordText(roleName_, roleName(texts, *shown_));
    roleKind_->setText(roleKind(texts, *shown_));
    // The visible name lies in labels on top of the button, so the button itself has to be told
    // what it stands for, such as "Role: Manager". The name is read from the label and must be set
    // there first.
    roleField_->setAccessibleName(
        t("settings.roles.role", "Role") + QStringLiteral(": ") + roleName_->text());
    rebuildEditor();
    states_->setCurrentIndex(2);
}

// Builds a complete new set of module cards with their switches and then exchanges it for the old
// one in the scroll area. Rebuilding as a whole keeps the switch states, status texts and language
// in step with shown_.
void RolesPermissionsTab::rebuildEditor()
{
    // The position is taken before the old content goes and set again at the end. Without this,
    // changing a switch far down the list would throw the user back to the top.
    const int scrolled = editor_->verticalScrollBar()->value();
    const AppTranslations texts = this->texts();
    auto* groups = new QWidget;
    auto* column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    // The list holds plain pointers to rows the scroll area's content owns. It is emptied here and
    // filled with the new rows below, so that none of the old ones remain in it once they are
    // deleted.
    switches_.clear();
    for (const PermissionModule& module : groupByModule(payload_->permissions)) {
        auto* group = new QFrame;
        group->setObjectName(u"permissionModule_" + module.module);
        setCardStyle(group);
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(8, 10, 8, 8);
        rows->setSpacing(2);
        QLabel* header = passiveLabel(TextStyle::labelLarge, TextTone::primary);
        header->setText(texts.t(u"settings.roles.module."_qs + module.module, moduleTitle(module.module)));
        header->setContentsMargins(4, 0, 0, 4);
        rows->addWidget(header);
        for (const PermissionDefinition& permission : module.permissions) {
            // The title is translated under a key derived from the permission's label, with the
            // label as fallback. Below it stand the raw key and the status: a key "orders.edit"
            // that was granted here reads "orders.edit - Custom allowed" in English.
            auto* row = new SwitchListTile(
                texts.t(translationKeyFromLabel(u"settings.roles.permission"_qs, permission.label),
                    permission.label),
                permission.key + QStringLiteral(" - ")
                    + statusText(texts, rolePermissionStatus(*shown_, permission.key)));
            row->setObjectName(u"permission_" + permission.key);
            // The switch shows what holds in the end, default and override taken together; the
            // status text beside it tells which of the two decided.
            row->setChecked(shown_->effectiveAllows(permission.key));
            const QString key = permission.key;
            connect(row, &SwitchListTile::clicked, this,
                [this, key](bool allowed) { setOverride(key, allowed); });
            rows->addWidget(row);
            switches_.append({ key, row });
        }
        column->addWidget(group);
    }
    column->addStretch(1);
    // takeWidget() gives the old content back to the caller, who then has to delete it, and its
    // switches go with it. On the first build there is none, and deleting a null pointer does
    // nothing.
    delete editor_->takeWidget();
    editor_->setWidget(groups);
    editor_->verticalScrollBar()->setValue(scrolled);
    // New switches start enabled. If a save is still running during the rebuild, they have to be
    // locked like the old ones were.
    redrawBusy();
}

// Finds the row of a permission by its key, or gives null when the editor has none. The pointer
// holds until the next rebuild, which replaces the rows.
SwitchListTile* RolesPermissionsTab::permissionSwitch(const QString& key) const
{
    for (const auto& [permission, row] : switches_) {
        if (permission == key) {
            return row;
        }
    }
    return nullptr;
}

// Brings the reset button and the switches in line with saving_. It is called when the busy state
// changes and after a rebuild. Choosing and adding a role stay possible meanwhile.
void RolesPermissionsTab::redrawBusy()
{
    const bool busy = saving_->isBusy();
    reset_->setEnabled(!busy);
    for (const auto& [key, row] : std::as_const(switches_)) {
        row->setEnabled(!busy);
    }
}

// Sends one permission of the shown role to the service. shown_ must be set, which holds for calls
// from the switches because they are built after it. On success nothing is drawn here; on failure
// the editor is rebuilt from the unchanged payload, which undoes the user's flip of the switch.
void RolesPermissionsTab::setOverride(const QString& key, bool allowed)
{
    const QString slug = shown_->slug;
    saving_->run(
        settings_saves::setRolePermission(container(), slug, key, allowed), [] {},
        [this](std::exception_ptr error) {
            // The switch shows the role's effective value again.
            if (payload_) {
                showPayload();
            }
            logFailure("Changing a permission", QtDebugMsg)(error);
        });
}

// Asks first and then removes the role's overrides. The whole coroutine is handed to saving_, so
// the question belongs to the running task and not just the request that follows it.
void RolesPermissionsTab::resetRole()
{
    if (!shown_) {
        return;
    }
    // One copy supplies both the name in the question and the slug in the request, so the role
    // that is reset is the one the user was asked about.
    const RoleDefinition role = *shown_;
    // As a coroutine this lambda may outlive its own closure, so it captures nothing and receives
    // everything as parameters, which are kept until it ends.
    auto resetting = [](ProviderContainer& container, Dialogs& dialogs, QPointer<QWidget> context,
                         ConfirmationTexts question, QString slug)
        -> QCoro::Task<> {
        auto asking = dialogs.confirm(context, std::move(question));
        // The QPointer becomes null if the page was destroyed while the question was open. The
        // coroutine then stops before it uses the container, just as it does when the user
        // declines.
        if (!co_await std::move(asking) || !context) {
            co_return;
        }
        auto sending = settings_saves::resetRolePermissions(container, slug);
        co_await std::move(sending);
    }(container(), dialogs(), this,
            ConfirmationTexts { .title = t("settings.roles.reset_title", "Reset permissions?"),
                .message
                = t("settings.roles.reset_message", "This removes all hotel-specific overrides for {name}.")
                      .replace(QStringLiteral("{name}"), roleName(texts(), role)),
                .cancelLabel = t("common.cancel", "Cancel"),
                .confirmLabel = t("common.reset", "Reset") },
            role.slug);
    saving_->run(
        std::move(resetting), [] {}, logFailure("Resetting a role", QtDebugMsg));
}

// Opens the picker with copies of the roles and the shown slug. Before the first payload there is
// nothing to choose from, and the press is ignored.
void RolesPermissionsTab::pickRole()
{
    if (!payload_ || !shown_) {
        return;
    }
    AppTranslations texts = this->texts();
    auto picking = dialogs().sheet<QString>(
        this,
        [texts, roles = payload_->roles, slug = shown_->slug](SheetAnswer<QString> answer) {
            return new RolePickerSheet(texts, roles, slug, std::move(answer));
        },
        SheetOptions { .heightFraction = 0.78, .fixedHeight = true });
    run(
        std::move(picking),
        [this](const std::optional<QString>& slug) {
            // An empty answer means that no role was picked, and the selection stays. A picked one
            // is remembered and drawn from the payload already held, without a request.
            if (slug) {
                selectedSlug_ = *slug;
                showPayload();
            }
        },
        logFailure("Choosing a role"));
}

// Opens the dialog for a custom role and returns it while it is open. It destroys itself on
// closing, so the pointer is good until then.
QDialog* RolesPermissionsTab::openCreateDialog()
{
    const QString title = t("settings.roles.add_custom", "Add custom role");
    QDialog* dialog = newThemedDialog(this, "rolesCreateDialog", title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    layout->addWidget(dialogTitle(title));
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("roleName"));
    QLabel* nameLabel = fieldLabel();
    nameLabel->setText(t("settings.roles.name", "Role name"));
    layout->addWidget(labeledField(nameLabel, name));
    auto* description = new QPlainTextEdit;
    description->setObjectName(QStringLiteral("roleDescription"));
    // Tab would otherwise type a tab into the description and keep the keyboard there; now it
    // moves on to the buttons.
    description->setTabChangesFocus(true);
    // Room for three lines plus 24 pixels. With a line spacing of 16 that makes 3 * 16 + 24 = 72
    // pixels.
    description->setMaximumHeight(3 * description->fontMetrics().lineSpacing() + 24);
    QLabel* descriptionLabel = fieldLabel();
    descriptionLabel->setText(t("common.description", "Description"));
    layout->addWidget(labeledField(descriptionLabel, description));
    QPushButton* cancel = dialogButton(t("common.cancel", "Cancel"), "rolesCreateCancel", ButtonStyle::text);
    QPushButton* create = dialogButton(t("common.create", "Create"), "rolesCreate", ButtonStyle::filled);
    create->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(create, &QPushButton::clicked, dialog, [this, dialog, create, name, description] {
        const QString trimmed = name->text().trimmed();
        // A name of blanks counts as empty. The return comes before the button is disabled, so the
        // dialog stays usable.
        if (trimmed.isEmpty()) {
            return;
        }
        // One press creates one role.
        create->setEnabled(false);
        // Success closes the dialog and thereby destroys it. A failure keeps it open with the
        // typed texts and frees the button for another try.
        runAction(
            dialog,
            settings_saves::createRole(
                container(), trimmed, FormValidators::optionalText(description->toPlainText())),
            [dialog] { dialog->accept(); },
            [create](std::exception_ptr error) {
                create->setEnabled(true);
                logFailure("Creating a role", QtDebugMsg)(error);
            });
    });
    dialog->open();
    name->setFocus();
    return dialog;
}

} // namespace dovrenta

#include "moc_roles_tab.cpp"

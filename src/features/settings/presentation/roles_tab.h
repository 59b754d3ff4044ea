#pragma once

#include "core/localization/app_translations.h"
#include "features/settings/data/role_permissions.h"
#include "shared/widgets/app_screen.h"

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class ChoiceTile;
class SettingsInlineError;
class SwitchListTile;

// The content of the role picker sheet: a search over the roles' names,
// slugs and descriptions, and one row per role; a row answers its slug.
class RolePickerSheet : public QWidget {
    Q_OBJECT

public:
    RolePickerSheet(AppTranslations texts, QList<RoleDefinition> roles, QString shownSlug,
        std::function<void(QString)> answer, QWidget* parent = nullptr);

    QLineEdit* search() const { return search_; }
    const QList<ChoiceTile*>& rows() const { return rows_; }
    QLabel* noneFound() const { return noneFound_; }

private:
    void filter();

    AppTranslations texts_;
    QList<RoleDefinition> roles_;
    QString shownSlug_;
    std::function<void(QString)> answer_;
    QLineEdit* search_;
    QVBoxLayout* list_;
    QLabel* noneFound_;
    QList<ChoiceTile*> rows_;
};

// The roles with every permission of the catalogue, grouped by module: why
// the shown role holds each one, a switch per permission, reset of all the
// role's overrides and the creation of custom roles.
class RolesPermissionsTab : public AppScreen {
    Q_OBJECT

public:
    explicit RolesPermissionsTab(ShellServices& shell, QWidget* parent = nullptr);

    SettingsInlineError* loadError() const { return error_; }
    QPushButton* roleField() const { return roleField_; }
    QToolButton* addRoleButton() const { return addRole_; }
    QToolButton* resetButton() const { return reset_; }
    // The switch of a permission key in the shown editor; nullptr when none.
    SwitchListTile* permissionSwitch(const QString& key) const;
    QString shownSlug() const { return shown_ ? shown_->slug : QString(); }
    QDialog* openCreateDialog();

protected:
    void retranslate() override;

private:
    void show(const AsyncValue<RolePermissionsPayload>& payload);
    void showPayload();
    void rebuildEditor();
    void setOverride(const QString& key, bool allowed);
    void resetRole();
    void pickRole();
    void redrawBusy();

    QStackedWidget* states_;
    SettingsInlineError* error_;
    QPushButton* roleField_;
    QLabel* roleIcon_;
    QLabel* roleName_;
    QLabel* roleKind_;
    QToolButton* addRole_;
    QLabel* permissionsTitle_;
    QToolButton* reset_;
    QScrollArea* editor_;
    QList<std::pair<QString, SwitchListTile*>> switches_;

    std::optional<RolePermissionsPayload> payload_;
    std::optional<RoleDefinition> shown_;
    QString selectedSlug_;
    BusyState* saving_;
};

} // namespace dovrenta

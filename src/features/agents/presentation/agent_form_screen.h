#pragma once

#include "features/agents/data/delivery_agent.h"
#include "features/agents/presentation/staff_directory_texts.h"
#include "shared/widgets/app_screen.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace dovrenta {

// Adds a member to a staff directory ("agentCreate", ...) or edits one
// ("agentEdit", ...): name, mobile number, the active flag and the roles.
// The role chips offer only the roles the signed-in user may grant; the
// directory's own role stays chosen, and roles without a chip that the member
// holds are kept. An edit fills the form once, when the member is listed; the
// mobile number and the active switch are not offered for a member who holds
// a role the user may not grant.
class AgentFormScreen : public AppScreen {
    Q_OBJECT

public:
    AgentFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* mobileField() const { return mobile_; }
    QCheckBox* activeSwitch() const { return active_; }
    // The role chips, by slug.
    QList<QPushButton*> roleChips() const;
    QPushButton* saveButton() const { return save_; }
    // The chosen role texts, in the order of choosing.
    const QStringList& selectedRoles() const { return selected_; }

protected:
    void retranslate() override;

private:
    void fill(const DeliveryAgent& member);
    void toggle(const QString& role, bool on);
    void showSelection();
    void save();
    void redraw();

    const StaffDirectoryScreens& directory_;
    std::optional<QString> memberId_;
    bool filled_ = false;
    QStringList selected_;
    QLabel* nameLabel_;
    QLabel* mobileLabel_;
    QLineEdit* name_;
    QLineEdit* mobile_;
    QCheckBox* active_;
    QGroupBox* roles_;
    QPushButton* save_;
};

} // namespace dovrenta

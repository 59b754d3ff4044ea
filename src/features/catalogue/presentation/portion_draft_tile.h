#pragma once

#include "features/catalogue/presentation/portion_drafts.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace dovrenta {

class AppTranslations;

// One portion draft of the item form: its name and price (the price cut to
// digits and two decimals as it is typed), the Default box, the Active
// switch and the remove button. It shows the draft it is given and reports
// the user's edits; the form changes the draft.
class PortionDraftTile : public QFrame {
    Q_OBJECT

public:
    explicit PortionDraftTile(const QString& localId, QWidget* parent = nullptr);

    const QString& localId() const { return localId_; }
    void retranslate(const AppTranslations& texts);
    // Shows `draft`; the fields keep their cursor when their text is the same.
    void showDraft(const PortionDraft& draft, bool canRemove);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* priceField() const { return price_; }
    QCheckBox* defaultBox() const { return default_; }
    QCheckBox* activeSwitch() const { return active_; }
    QToolButton* removeButton() const { return remove_; }

Q_SIGNALS:
    void nameEdited(const QString& name);
    void priceEdited(const QString& price);
    void madeDefault();
    void activeToggled(bool active);
    void removeClicked();

private:
    QString localId_;
    QLabel* nameLabel_;
    QLabel* priceLabel_;
    QLineEdit* name_;
    QLineEdit* price_;
    QCheckBox* default_;
    QCheckBox* active_;
    QToolButton* remove_;
};

} // namespace dovrenta

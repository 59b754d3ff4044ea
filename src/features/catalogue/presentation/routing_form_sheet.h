#pragma once

#include "features/catalogue/presentation/category_routing.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

class AppTranslations;
class BusyState;
class CatalogueSettingsRepository;

// The sheet that adds or edits a category or a subcategory: the name, the
// preparation kitchen and Save, which sends the request at once and answers
// true once it went through. A refused save keeps the sheet open with its
// input (the client has shown why); Save is disabled while it runs.
class RoutingFormSheet : public QWidget {
    Q_OBJECT

public:
    RoutingFormSheet(const AppTranslations& texts, RoutingEditorState editor,
        std::shared_ptr<CatalogueSettingsRepository> repository, SheetAnswer<bool> answer,
        QWidget* parent = nullptr);

    const RoutingEditorState& editor() const { return editor_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* kitchenField() const { return kitchen_; }
    QPushButton* saveButton() const { return save_; }

private:
    void save();

    RoutingEditorState editor_;
    std::shared_ptr<CatalogueSettingsRepository> repository_;
    SheetAnswer<bool> answer_;
    BusyState* saving_;
    QString saveText_;
    QString savingText_;
    QLabel* title_;
    QLineEdit* name_;
    QComboBox* kitchen_;
    QPushButton* save_;
};

} // namespace dovrenta

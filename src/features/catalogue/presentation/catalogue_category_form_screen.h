#pragma once

#include "features/catalogue/data/catalog_models.h"
#include "shared/widgets/app_screen.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrenta {

// Creates a menu category ("catalogueCategoryCreate") or edits one
// ("catalogueCategoryEdit"): name, description, image address and the active
// flag, saved local-first through the catalogue repository. Edit mode fills
// the form once, from the stored category.
class CatalogueCategoryFormScreen : public AppScreen {
    Q_OBJECT

public:
    CatalogueCategoryFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QLineEdit* imageField() const { return image_; }
    QCheckBox* activeSwitch() const { return active_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void retranslate() override;

private:
    void fill(const std::optional<CatalogCategory>& category);
    void save();
    void redraw();

    std::optional<QString> categoryId_;
    bool filled_ = false;
    QLabel* nameLabel_;
    QLabel* descriptionLabel_;
    QLabel* imageLabel_;
    QLineEdit* name_;
    QPlainTextEdit* description_;
    QLineEdit* image_;
    QCheckBox* active_;
    QPushButton* save_;
};

} // namespace dovrenta

#pragma once

#include "core/state/async_value.h"
#include "features/catalogue/data/catalog_models.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace dovrenta {

class CatalogueEntriesModel;

// The items of one menu category with a search by name kept in the route's
// query. The routes "catalogueCategoryItems" (editing: leads to the item
// form) and "deliveryCatalogueCategoryItems" (read-only) share it. It shows
// the local sections and pulls only on Refresh.
class CatalogueCategoryItemsScreen : public AppScreen {
    Q_OBJECT

public:
    CatalogueCategoryItemsScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* addItemButton() const { return addItem_; }
    QListView* items() const { return items_; }

protected:
    void retranslate() override;

private:
    CatalogueCategoryItemsScreen(
        ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent);
    void followRoute();
    void showSections(const AsyncValue<QList<CatalogSection>>& sections);
    void redraw();
    void openCreate();

    QString routeName_;
    QString categoryId_;
    bool readOnly_;
    int entryId_;
    QString query_;
    std::optional<CatalogSection> section_;

    QToolButton* addAction_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* addItem_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QListView* items_ = nullptr;
    CatalogueEntriesModel* model_ = nullptr;
};

} // namespace dovrenta

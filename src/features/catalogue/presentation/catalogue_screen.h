#pragma once

#include "core/state/async_value.h"
#include "features/catalogue/data/catalogue_listing_filter.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QGridLayout;

namespace dovrenta {

class CatalogueEntriesModel;
class CatalogueListingToolbar;

// The menu as one product list, filtered, searched and sorted by the listing
// state in the route's query, as a table from 900 px and as cards below. The
// routes "catalogue" (editing: leads to the item form) and
// "deliveryCatalogue" (read-only) share it. It pulls the catalogue when it
// opens and on Refresh; what it shows comes from the local sections.
class CatalogueScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int tableWidth = 900;
    static constexpr int oneLineToolbarWidth = 1100;

    CatalogueScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    const CatalogueListingFilter& filter() const { return filter_; }
    bool isReadOnly() const { return readOnly_; }

    // Parts, for tests.
    QLineEdit* searchField() const { return search_; }
    QPushButton* filtersButton() const { return filters_; }
    QToolButton* sortButton() const { return sort_; }
    QPushButton* clearFiltersButton() const { return clearFilters_; }
    QPushButton* addItemButton() const { return addItem_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QTableView* table() const { return table_; }
    QListView* cards() const { return cards_; }
    QStackedWidget* listing() const { return listing_; }
    CatalogueEntriesModel* model() const { return model_; }
    QLabel* emptySearchLabel() const { return emptySearch_; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CatalogueScreen(ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent);
    QWidget* buildToolbar();
    QWidget* buildListing();
    void followRoute();
    void applyFilter(const CatalogueListingFilter& filter);
    void openFilters();
    void openItem(const QModelIndex& index);
    void showSections(const AsyncValue<QList<CatalogSection>>& sections);
    void redraw();
    void arrangeToolbar();
    void fitListing();

    QString routeName_;
    bool readOnly_;
    int entryId_;
    CatalogueListingFilter filter_;
    QList<CatalogSection> sections_;
    bool loading_ = true;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QGridLayout* toolbarGrid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* filters_ = nullptr;
    QToolButton* sort_ = nullptr;
    QPushButton* addItem_ = nullptr;
    // The frame's add-item action (none in the read-only variant).
    QToolButton* addAction_ = nullptr;
    QPushButton* clearFilters_ = nullptr;
    QStackedWidget* listing_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QWidget* emptyCatalogue_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QLabel* emptySearch_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cards_ = nullptr;
    CatalogueEntriesModel* model_ = nullptr;
    int toolbarColumns_ = 0;
};

} // namespace dovrenta

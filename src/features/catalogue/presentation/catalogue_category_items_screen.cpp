/*
 * Shows one category's items as a list of tiles with a search field, and an add button unless the
 * menu is read-only. The search text lives in the route: typing changes the query, the router
 * reports the change, and followRoute() copies it to query_ and redraws. Sections arrive
 * separately through the bound provider, and showSections() keeps the one with this screen's
 * category id. Both paths end in redraw(), which filters the items, feeds the model and chooses
 * between list and message.
 */
#include "features/catalogue/presentation/catalogue_category_items_screen.h"

#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_entry_delegate.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/shell_services.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

// Delegates so that the toolbar action exists before the base class receives its options; the
// private constructor can then both pass it on and keep it in addAction_. The action may be null.
CatalogueCategoryItemsScreen::CatalogueCategoryItemsScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : CatalogueCategoryItemsScreen(shell, entry,
        catalogue_widgets::addItemAction(
            catalogue_widgets::showsMenuOnly(shell, entry), QStringLiteral("categoryAddItemAction")),
        parent)
{ }

// The refresh callback captures the shell's container rather than this, as it is created before
// the base class is constructed. Members the base options depend on cannot be used there either.
CatalogueCategoryItemsScreen::CatalogueCategoryItemsScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Catalogue Items"),
            .actions = addAction ? QList<QWidget*> { addAction } : QList<QWidget*> {},
            .showBack = true,
            .onRefresh =
                [&container = shell.container()] {
                    return container.read(catalogueRepositoryProvider)->syncCatalogue();
                } },
        parent)
    , routeName_(entry.routeName().value_or(RouteNames::catalogueCategoryItems))
    , categoryId_(entry.pathParameters.value(QStringLiteral("categoryId")))
    , readOnly_(catalogue_widgets::showsMenuOnly(shell, entry))
    , entryId_(entry.id)
    , query_(entry.location.query.value(QStringLiteral("q")))
    , addAction_(addAction)
{
    title_ = new QLabel;
    setTextStyle(title_, TextStyle::titleMedium);
    subtitle_ = new QLabel;
    setTextStyle(subtitle_, TextStyle::bodySmall, TextTone::variant);
    search_ = catalogue_widgets::searchField();
    search_->setObjectName(QStringLiteral("categoryItemsSearch"));
    // Set before textChanged is connected, so restoring the search from the route does not
    // navigate.
    search_->setText(query_);

    body()->addWidget(title_);
    body()->addWidget(subtitle_);
    body()->addSpacing(12);
    body()->addWidget(search_);
    body()->addSpacing(12);
    if (!readOnly_) {
        addItem_ = new QPushButton;
        addItem_->setObjectName(QStringLiteral("categoryAddItem"));
        setButtonStyle(addItem_, ButtonStyle::filled);
        addItem_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onPrimary));
        body()->addWidget(addItem_, 0, Qt::AlignLeft);
        connect(addItem_, &QPushButton::clicked, this, &CatalogueCategoryItemsScreen::openCreate);
    }
    if (addAction_) {
        connect(addAction_, &QToolButton::clicked, this, &CatalogueCategoryItemsScreen::openCreate);
    }
    body()->addSpacing(18);

    body_ = new QStackedWidget;
    // messageCard() also sets message_, which redraw() uses for the text and, through its parent
    // widget, as the stack's message page.
    body_->addWidget(catalogue_widgets::messageCard(message_));
    // The model and the delegate share one cache, so the loaded() signal the model listens to
    // covers the pictures the delegate asks for.
    const auto images = container().read(catalogImageCacheProvider);
    model_ = new CatalogueEntriesModel(images, readOnly_, this);
    items_ = new QListView;
    items_->setObjectName(QStringLiteral("categoryItems"));
    items_->setModel(model_);
    items_->setItemDelegate(
        new CatalogueEntryDelegate(CatalogueEntryDelegate::Mode::tile, !readOnly_, images, items_));
    items_->setFrameShape(QFrame::NoFrame);
    items_->setMouseTracking(true);
    // redraw() makes the list as tall as all its rows, so the list itself has nothing to scroll.
    items_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    items_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    items_->setUniformItemSizes(true);
    items_->viewport()->setAutoFillBackground(false);
    items_->setStyleSheet(QStringLiteral("QListView { border: none; background: transparent; }"));
    body_->addWidget(items_);
    body()->addWidget(body_);
    body()->addStretch(1);

    // The tiles can still be activated in a read-only menu, hence the check before opening the
    // item form.
    connect(items_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!readOnly_) {
            router().go(RouteNames::catalogueItemEdit,
                { { QStringLiteral("itemId"), index.data(CatalogueEntriesModel::itemIdRole).toString() } });
        }
    });
    // Only the route is changed here; the list follows through followRoute(). An empty search
    // drops "q" from the query instead of leaving it blank.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        router().goKeepingPage(routeName_, { { QStringLiteral("categoryId"), categoryId_ } },
            trimmed.isEmpty() ? RouteParameters {} : RouteParameters { { QStringLiteral("q"), trimmed } });
    });
    connect(&router(), &AppRouter::changed, this, &CatalogueCategoryItemsScreen::followRoute);
    bind(catalogueSectionsProvider,
        [this](const AsyncValue<QList<CatalogSection>>& sections) { showSections(sections); });
    // Needs the model, list and message to exist, since it ends in redraw().
    retranslate();
    search_->setFocus();
}

void CatalogueCategoryItemsScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    search_->setPlaceholderText(texts.t("catalogue.search.products", "Search products"));
    search_->setAccessibleName(search_->placeholderText());
    if (addItem_) {
        addItem_->setText(texts.t("catalogue.item.add", "Add Item"));
    }
    if (addAction_) {
        addAction_->setToolTip(plainToolTip(texts.t("catalogue.item.add", "Add item")));
        addAction_->setAccessibleName(addAction_->toolTip());
    }
    model_->setTexts(texts);
    redraw();
}

void CatalogueCategoryItemsScreen::followRoute()
{
    const RouteEntry& current = router().current();
    // The router's signal also comes for other pages; their "q" must not change this search.
    if (current.id != entryId_) {
        return;
    }
    const QString next = current.location.query.value(QStringLiteral("q"));
    if (next == query_) {
        return;
    }
    query_ = next;
    // Compared trimmed, so the field keeps a space being typed: "tea " gives the query "tea",
    // which matches, and the text and cursor are left alone. When the route really differs, as
    // after going back, the field is updated with signals blocked so that it does not navigate
    // again.
    if (search_->text().trimmed() != query_) {
        const QSignalBlocker quiet(search_);
        search_->setText(query_);
    }
    redraw();
}

void CatalogueCategoryItemsScreen::showSections(const AsyncValue<QList<CatalogSection>>& sections)
{
    // Cleared first, so a category that has vanished from the sections, or a state without a
    // value, does not leave old items on screen.
    section_.reset();
    if (sections.hasValue()) {
        for (const CatalogSection& section : sections.value()) {
            if (section.category.id == categoryId_) {
                section_ = section;
                break;
            }
        }
    }
    redraw();
}

// Rebuilds everything that depends on the section, the search or the language, so it can be called
// after a change to any of them.
void CatalogueCategoryItemsScreen::redraw()
{
    const AppTranslations texts = this->texts();
    if (page()) {
        page()->setTitle(section_ ? section_->category.name : QStringLiteral("Catalogue Items"));
    }
    // Counts the whole category, not the matches: 12 items with 3 found still reads 12.
    const qsizetype count = section_ ? section_->items.size() : 0;
    title_->setText(texts.t("catalogue.items.count", "{count} items")
                        .replace(QStringLiteral("{count}"), QString::number(count)));
    subtitle_->setText(section_ ? texts.t("catalogue.products.under_category", "Products under {name}")
                                      .replace(QStringLiteral("{name}"), section_->category.name)
                                : texts.t("catalogue.products.in_catalogue", "Products in this catalogue"));
    QList<CatalogueProductEntry> shown;
    // Both sides are lowercased, so "TEA" finds "Iced tea". An empty needle matches every item.
    const QString needle = query_.trimmed().toLower();
    if (section_) {
        for (const CatalogItem& item : section_->items) {
            if (needle.isEmpty() || item.name.toLower().contains(needle)) {
                shown.append(CatalogueProductEntry { item, section_->category });
            }
        }
    }
    // Read before the move below, after which the list's content is no longer to be relied on.
    const bool any = !shown.isEmpty();
    model_->setEntries(std::move(shown));
    // From the broadest cause to the narrowest: no section, a section without items, then a search
    // without matches. With rows to show, the old text stays but its page is hidden.
    if (!section_) {
        message_->setText(texts.t("catalogue.empty.not_found", "Catalogue not found."));
    } else if (section_->items.isEmpty()) {
        message_->setText(texts.t("catalogue.empty.products", "No products in this catalogue yet."));
    } else if (!any) {
        message_->setText(texts.t("catalogue.empty.products_search", "No products match this search."));
    }
    body_->setCurrentWidget(any ? static_cast<QWidget*>(items_) : message_->parentWidget());
    // Three rows give three tile heights plus 2 pixels. The height must be set before the stack
    // copies it below through maximumHeight(), which setFixedHeight() has just updated.
    items_->setFixedHeight(model_->rowCount() * CatalogueEntryDelegate::tileHeight + 2);
    body_->setFixedHeight(body_->currentWidget() == items_ ? items_->maximumHeight()
                                                           : body_->currentWidget()->sizeHint().height());
}

// Serves both the button and the toolbar action. The category id travels in the query, as the
// second argument, the path parameters, is empty.
void CatalogueCategoryItemsScreen::openCreate()
{
    router().go(RouteNames::catalogueItemCreate, {}, { { QStringLiteral("categoryId"), categoryId_ } });
}

} // namespace dovrenta

#include "moc_catalogue_category_items_screen.cpp"

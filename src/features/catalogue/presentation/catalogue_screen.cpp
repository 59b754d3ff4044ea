/*
 * Lists the catalogue's products with search, sorting and filters, as a table when there is room
 * and as cards when there is not. Input does not change the filter directly: applyFilter writes it
 * into the route's query, and followRoute reads it back when the router reports a change, then
 * redraws. Sections arrive separately through a provider binding and end in the same redraw, which
 * filters them, picks the page to show and has its height fitted. Resize events caught by
 * eventFilter rearrange the toolbar and swap table and cards.
 */
#include "features/catalogue/presentation/catalogue_screen.h"

#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_entry_delegate.h"
#include "features/catalogue/presentation/catalogue_filter_sheet.h"
#include "features/catalogue/presentation/catalogue_texts.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/shell_services.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// A null button becomes an empty list, so the app bar is not handed a null widget.
QList<QWidget*> actionsOf(QToolButton* button)
{
    return button ? QList<QWidget*> { button } : QList<QWidget*> {};
}

} // namespace

// Delegates so that the action button exists before the base class is built: the base needs it in
// its action list, and the private constructor keeps the same pointer to connect it and set its
// tooltip.
CatalogueScreen::CatalogueScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : CatalogueScreen(shell, entry,
        catalogue_widgets::addItemAction(
            catalogue_widgets::showsMenuOnly(shell, entry), QStringLiteral("catalogueAddItemAction")),
        parent)
{ }

// The order of the body matters: buildToolbar and buildListing create the widgets and the model
// that retranslate and redraw use without null checks, so both must run before the binding and
// retranslate.
CatalogueScreen::CatalogueScreen(
    ShellServices& shell, const RouteEntry& entry, QToolButton* addAction, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Catalogue"),
            .actions = actionsOf(addAction),
            .onRefresh =
                [&container = shell.container()] {
                    // The callback holds the container and not the screen, because it is created
                    // while the base class is still waiting to be constructed.
                    return container.read(catalogueRepositoryProvider)->syncCatalogue();
                } },
        parent)
    , routeName_(entry.routeName().value_or(RouteNames::catalogue))
    , readOnly_(catalogue_widgets::showsMenuOnly(shell, entry))
    , entryId_(entry.id)
    , filter_(CatalogueListingFilter::fromQuery(entry.location.query))
    , addAction_(addAction)
{
    title_ = new QLabel;
    setTextStyle(title_, TextStyle::titleMedium);
    subtitle_ = new QLabel;
    setTextStyle(subtitle_, TextStyle::bodySmall, TextTone::variant);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(title_);
    header->addWidget(subtitle_);
    body()->addLayout(header);
    body()->addSpacing(12);
    body()->addWidget(buildToolbar());
    body()->addSpacing(18);
    body()->addWidget(buildListing(), 1);

    // The field is filled before textChanged is connected, so opening the screen with a query in
    // the address does not start a navigation of its own.
    search_->setText(filter_.query);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The query is stored trimmed while the field keeps what was typed: " tea " searches for
        // "tea". followRoute relies on this when it compares the two.
        applyFilter([&] {
            CatalogueListingFilter next = filter_;
            next.query = text.trimmed();
            return next;
        }());
    });
    connect(filters_, &QPushButton::clicked, this, &CatalogueScreen::openFilters);
    connect(clearFilters_, &QPushButton::clicked, this, [this] { applyFilter(filter_.clearFilters()); });
    // Shared by the toolbar button and the app bar action; either of them can be absent, hence the
    // null checks below.
    const auto openCreate = [this] { router().go(RouteNames::catalogueItemCreate); };
    if (addItem_) {
        connect(addItem_, &QPushButton::clicked, this, openCreate);
    }
    if (addAction_) {
        connect(addAction_, &QToolButton::clicked, this, openCreate);
    }
    connect(&router(), &AppRouter::changed, this, &CatalogueScreen::followRoute);
    bind(catalogueSectionsProvider,
        [this](const AsyncValue<QList<CatalogSection>>& sections) { showSections(sections); });
    retranslate();
    // The pull starts once the screen is set up; what it stores arrives through the sections.
    QTimer::singleShot(0, this, [this] {
        // A failed pull is just logged at debug level; the listing goes on showing the sections it
        // has. The timer has the screen as its context, so nothing runs if the screen is destroyed
        // first.
        run(
            container().read(catalogueRepositoryProvider)->syncCatalogue(), [] {},
            logFailure("Pulling the catalogue", QtDebugMsg));
    });
    search_->setFocus();
}

// Creates the controls without their texts, which retranslate and redraw set. The add button is
// created only when the screen is not read-only, so other methods have to test addItem_ before
// using it.
QWidget* CatalogueScreen::buildToolbar()
{
    toolbar_ = new QWidget;
    // Lets eventFilter see the toolbar's own resizes and call arrangeToolbar.
    toolbar_->installEventFilter(this);
    search_ = catalogue_widgets::searchField();
    search_->setObjectName(QStringLiteral("catalogueSearch"));
    filters_ = new QPushButton;
    filters_->setObjectName(QStringLiteral("catalogueFilters"));
    setButtonStyle(filters_, ButtonStyle::outlined);
    filters_->setIcon(AppIcons::icon(AppIcon::filter, &ThemeColors::onSurfaceVariant));
    sort_ = new QToolButton;
    sort_->setObjectName(QStringLiteral("catalogueSort"));
    sort_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sort_->setPopupMode(QToolButton::InstantPopup);
    sort_->setMinimumHeight(48);
    sort_->setIcon(AppIcons::icon(AppIcon::sort, &ThemeColors::onSurfaceVariant));
    sort_->setMenu(new QMenu(sort_));
    if (!readOnly_) {
        addItem_ = new QPushButton;
        addItem_->setObjectName(QStringLiteral("catalogueAddItem"));
        setButtonStyle(addItem_, ButtonStyle::filled);
        addItem_->setIcon(AppIcons::icon(AppIcon::add, &ThemeColors::onPrimary));
    }
    clearFilters_ = new QPushButton;
    clearFilters_->setObjectName(QStringLiteral("catalogueClearFilters"));
    setButtonStyle(clearFilters_, ButtonStyle::text);
    clearFilters_->setIcon(AppIcons::icon(AppIcon::filterOff, &ThemeColors::primary));

    toolbarGrid_ = new QGridLayout;
    toolbarGrid_->setContentsMargins(0, 0, 0, 0);
    toolbarGrid_->setSpacing(8);
    auto* column = new QVBoxLayout(toolbar_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(toolbarGrid_);
    column->addWidget(clearFilters_, 0, Qt::AlignLeft);
    // Needs the grid and the buttons created above. This places them for the width the toolbar has
    // now; later resizes move them if the arrangement changes.
    arrangeToolbar();
    return toolbar_;
}

// Builds the pages of the stack: loading, empty catalogue, no matches, table and cards. Table and
// cards share one model, so switching between them needs no new data.
QWidget* CatalogueScreen::buildListing()
{
    listing_ = new QStackedWidget;
    listing_->setObjectName(QStringLiteral("catalogueListing"));
    loadingPage_ = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loadingPage_);
    loadingColumn->addWidget(new ProgressSpinner(32), 0, Qt::AlignCenter);

    emptyCatalogue_ = new QFrame;
    setCardStyle(static_cast<QFrame*>(emptyCatalogue_));
    auto* emptyColumn = new QVBoxLayout(emptyCatalogue_);
    emptyColumn->setContentsMargins(20, 28, 20, 28);
    emptyColumn->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::restaurantMenu, ThemeColors::of(this).primary, 42, devicePixelRatioF()));
    emptyTitle_ = new QLabel;
    setTextStyle(emptyTitle_, TextStyle::titleMedium);
    emptyMessage_ = new QLabel;
    emptyMessage_->setWordWrap(true);
    emptyMessage_->setAlignment(Qt::AlignCenter);
    setTextStyle(emptyMessage_, TextStyle::bodyMedium, TextTone::variant);
    emptyColumn->addWidget(icon, 0, Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_, 0, Qt::AlignCenter);
    emptyColumn->addWidget(emptyMessage_);

    // The call returns the card that becomes the page, while emptySearch_ is the label inside it;
    // redraw gets back to the card through the label's parent.
    QFrame* emptySearch = catalogue_widgets::messageCard(emptySearch_);

    const auto images = container().read(catalogImageCacheProvider);
    model_ = new CatalogueEntriesModel(images, readOnly_, this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("catalogueTable"));
    table_->setModel(model_);
    auto* cellDelegate
        = new CatalogueEntryDelegate(CatalogueEntryDelegate::Mode::tableCell, false, images, table_);
    table_->setItemDelegate(cellDelegate);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(true);
    table_->setMouseTracking(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(CatalogueEntryDelegate::tableRowHeight);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Scroll bars are off because fitListing makes the view as tall as its rows and leaves
    // scrolling to the page. A change to row heights must therefore reach fitListing too, or rows
    // would be cut off.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setIconSize(QSize(20, 20));

    cards_ = new QListView;
    cards_->setObjectName(QStringLiteral("catalogueCards"));
    cards_->setModel(model_);
    cards_->setItemDelegate(
        new CatalogueEntryDelegate(CatalogueEntryDelegate::Mode::card, !readOnly_, images, cards_));
    cards_->setMouseTracking(true);
    cards_->setFrameShape(QFrame::NoFrame);
    cards_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cards_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the list view measure one card instead of all of them. It holds as long as cards have
    // the same height, which fitListing also assumes when it multiplies by cardHeight.
    cards_->setUniformItemSizes(true);
    cards_->setAttribute(Qt::WA_TranslucentBackground);
    cards_->viewport()->setAutoFillBackground(false);
    cards_->setStyleSheet(QStringLiteral("QListView { border: none; background: transparent; }"));

    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*> { table_, cards_ }) {
        // The activated signal covers opening a row from the keyboard, clicked covers a single
        // mouse click.
        connect(view, &QAbstractItemView::activated, this, &CatalogueScreen::openItem);
        connect(view, &QAbstractItemView::clicked, this, &CatalogueScreen::openItem);
    }
    listing_->addWidget(loadingPage_);
    listing_->addWidget(emptyCatalogue_);
    listing_->addWidget(emptySearch);
    listing_->addWidget(table_);
    listing_->addWidget(cards_);
    listing_->installEventFilter(this);
    return listing_;
}

// Sets the texts that do not depend on data and finishes with redraw, which sets those with counts
// in them. The constructor also calls it for the first fill, so it must work before any sections
// have arrived.
void CatalogueScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    search_->setPlaceholderText(
        texts.t("catalogue.search.products_all", "Search products, categories, portions or ingredients"));
    search_->setAccessibleName(search_->placeholderText());
    sort_->setToolTip(plainToolTip(texts.t("common.sort", "Sort")));
    // The sort entries are rebuilt in the new language. Clearing deletes the old actions, which
    // the menu owns, and their connections go with them.
    sort_->menu()->clear();
    for (const CatalogueSort sort : allCatalogueSorts) {
        QAction* action = sort_->menu()->addAction(catalogue_texts::sort(texts, sort));
        action->setCheckable(true);
        // The sort value travels with the action so that followRoute can find the one to check
        // without comparing translated texts.
        action->setData(int(sort));
        action->setChecked(sort == filter_.sort);
        connect(action, &QAction::triggered, this, [this, sort] {
            CatalogueListingFilter next = filter_;
            next.sort = sort;
            applyFilter(next);
        });
    }
    if (addItem_) {
        addItem_->setText(texts.t("catalogue.item.add", "Add item"));
    }
    if (addAction_) {
        addAction_->setToolTip(plainToolTip(texts.t("catalogue.item.add", "Add item")));
        addAction_->setAccessibleName(addAction_->toolTip());
    }
    clearFilters_->setText(texts.t("catalogue.filters.clear", "Clear filters"));
    emptyTitle_->setText(texts.t("catalogue.empty.title", "No catalogue yet"));
    emptyMessage_->setText(
        texts.t("catalogue.empty.message", "Add categories first, then create hotel menu items under them."));
    emptySearch_->setText(texts.t("catalogue.empty.search", "No products match the current filters."));
    model_->setTexts(texts);
    redraw();
}

// Takes over the filter from the address, whether it was put there by applyFilter or by navigation
// from elsewhere. An unchanged filter returns early, which spares the redraw.
void CatalogueScreen::followRoute()
{
    const RouteEntry& current = router().current();
    // The router also reports changes made while another entry is current; their query does not
    // belong to this screen.
    if (current.id != entryId_) {
        return;
    }
    const CatalogueListingFilter next = CatalogueListingFilter::fromQuery(current.location.query);
    if (next == filter_) {
        return;
    }
    // Must be worked out before filter_ is overwritten on the next line.
    const bool queryChanged = next.query != filter_.query;
    filter_ = next;
    // Comparing trimmed text leaves the field alone while the user types: with "green " in the
    // field and "green" in the route nothing is rewritten, so the space before the next word
    // survives.
    if (queryChanged && search_->text().trimmed() != filter_.query) {
        // A query changed from outside (the address) shows in the field.
        const QSignalBlocker quiet(search_);
        // With signals blocked, the new text does not come back through textChanged as another
        // navigation.
        search_->setText(filter_.query);
    }
    for (QAction* action : sort_->menu()->actions()) {
        action->setChecked(action->data().toInt() == int(filter_.sort));
    }
    redraw();
}

// Leaves filter_ untouched: the new value comes back through the router's change signal and
// followRoute. Setting filter_ here as well would make followRoute see no difference and skip the
// redraw.
void CatalogueScreen::applyFilter(const CatalogueListingFilter& filter)
{
    router().goKeepingPage(routeName_, {}, filter.toQueryParameters());
}

// Offers the categories of all loaded sections, not just those with visible products. The sheet
// works on copies, so sections arriving while it is open do not alter its choices.
void CatalogueScreen::openFilters()
{
    QList<CatalogCategory> categories;
    for (const CatalogSection& section : sections_) {
        categories.append(section.category);
    }
    const AppTranslations texts = this->texts();
    const CatalogueListingFilter given = filter_;
    auto asking = dialogs().sheet<CatalogueFilterSheetResult>(
        this, [texts, given, categories](SheetAnswer<CatalogueFilterSheetResult> answer) {
            return new CatalogueFilterSheet(texts, given, categories, std::move(answer));
        });
    run(
        std::move(asking),
        [this](const std::optional<CatalogueFilterSheetResult>& result) {
            // Both the optional and the result inside it must be filled before a filter is
            // applied; otherwise the current one stays.
            if (result && *result) {
                applyFilter(**result);
            }
        },
        logFailure("The filter sheet"));
}

// Does nothing in read-only mode, although the views still send their signals. The table passes
// whichever cell was clicked, so the model has to answer itemIdRole for any column.
void CatalogueScreen::openItem(const QModelIndex& index)
{
    if (readOnly_ || !index.isValid()) {
        return;
    }
    router().go(RouteNames::catalogueItemEdit,
        { { QStringLiteral("itemId"), index.data(CatalogueEntriesModel::itemIdRole).toString() } });
}

void CatalogueScreen::showSections(const AsyncValue<QList<CatalogSection>>& sections)
{
    // Loading counts only while there is no value yet; a reload that still carries earlier
    // sections keeps them on screen instead of the spinner.
    loading_ = sections.isLoading() && !sections.hasValue();
    sections_ = sections.hasValue() ? sections.value() : QList<CatalogSection>();
    redraw();
}

// Recomputes everything that depends on the sections or the filter, so callers update those
// members first. The total ignores the filter: sections of 5 and 7 items with 4 matching entries
// read "4 of 12 products".
void CatalogueScreen::redraw()
{
    const AppTranslations texts = this->texts();
    QList<CatalogueProductEntry> entries = catalogueProductEntries(sections_, filter_);
    qsizetype total = 0;
    for (const CatalogSection& section : sections_) {
        total += section.items.size();
    }
    title_->setText(texts.t("catalogue.products.visible", "{visible} of {total} products")
                        .replace(QStringLiteral("{visible}"), QString::number(entries.size()))
                        .replace(QStringLiteral("{total}"), QString::number(total)));
    subtitle_->setText(
        texts.t("catalogue.products.categories_summary", "{count} categories in this catalogue")
            .replace(QStringLiteral("{count}"), QString::number(sections_.size())));
    const int active = filter_.activeFilterCount();
    filters_->setText(active == 0 ? texts.t("common.filters", "Filters")
                                  : texts.t("common.filters.count", "Filters ({count})")
                                        .replace(QStringLiteral("{count}"), QString::number(active)));
    clearFilters_->setVisible(active > 0);
    sort_->setText(catalogue_texts::sort(texts, filter_.sort));
    // Read before the entries are moved into the model, since the list must not be relied on
    // afterwards.
    const bool hasEntries = !entries.isEmpty();
    model_->setEntries(std::move(entries));
    // The order of the tests matters: no sections means loading or an empty catalogue, and only
    // with sections present can an empty result be blamed on the filter.
    if (loading_ && sections_.isEmpty()) {
        listing_->setCurrentWidget(loadingPage_);
    } else if (sections_.isEmpty()) {
        listing_->setCurrentWidget(emptyCatalogue_);
    } else if (!hasEntries) {
        listing_->setCurrentWidget(emptySearch_->parentWidget());
    } else {
        listing_->setCurrentWidget(listing_->width() >= tableWidth ? static_cast<QWidget*>(table_) : cards_);
    }
    // Comes last because the height depends on both the model's new row count and the page just
    // chosen.
    fitListing();
}

// Places search and buttons in one line when the toolbar is wide, otherwise the search with the
// buttons below it. The 4 and 1 tell the two arrangements apart; without an add button the wide
// one fills just three columns.
void CatalogueScreen::arrangeToolbar()
{
    const int columns = toolbar_->width() >= oneLineToolbarWidth ? 4 : 1;
    // Resizes that keep the arrangement stop here, so the layout is not rebuilt for each pixel.
    if (columns == toolbarColumns_) {
        return;
    }
    toolbarColumns_ = columns;
    QList<QWidget*> buttons { filters_, sort_ };
    if (addItem_) {
        buttons.append(addItem_);
    }
    // Only the narrow arrangement puts something at row 1, the nested button row. In the wide one
    // this finds nothing.
    if (QLayoutItem* row = toolbarGrid_->itemAtPosition(1, 0)) {
        toolbarGrid_->removeItem(row);
        delete row; // the buttons stay; they are placed again below
    }
    // Frees the widgets from their old cells before they are added again in the new places.
    for (QWidget* widget : QList<QWidget*> { search_ } + buttons) {
        toolbarGrid_->removeWidget(widget);
    }
    if (columns > 1) {
        toolbarGrid_->addWidget(search_, 0, 0);
        // Search holds column 0, so the buttons start at 1: filters 1, sort 2, add 3.
        for (int index = 0; index < buttons.size(); ++index) {
            toolbarGrid_->addWidget(buttons[index], 0, index + 1);
        }
        toolbarGrid_->setColumnStretch(0, 1);
        return;
    }
    auto* row = new QHBoxLayout;
    toolbarGrid_->addWidget(search_, 0, 0);
    for (QWidget* button : buttons) {
        row->addWidget(button);
    }
    row->addStretch(1);
    toolbarGrid_->setColumnStretch(0, 1);
    toolbarGrid_->addLayout(row, 1, 0);
}

// Depends on the current page and the model's row count, so it has to run after either changes,
// and after a change of width.
void CatalogueScreen::fitListing()
{
    // The page scrolls, not the list: the views take the height of all their rows.
    const int rows = model_->rowCount();
    if (listing_->currentWidget() == table_) {
        // Takes off the frame, the fixed status and action columns and 12 pixels of padding for
        // six columns. At a width of 1000 with a frame of 1 this leaves 770, a unit of 77 and
        // columns of 243, 166, 243 and 166. With 124 and 44 they add up to 986, inside the 998
        // available, which matters because there is no horizontal scroll bar.
        const int free = listing_->width() - 2 * table_->frameWidth() - 112 - 44 - 6 * 12;
        // The lower limit keeps column widths positive when the listing is narrower than the fixed
        // parts, as when free comes out at -30.
        const int unit = std::max(1, free / 10); // the shares below: 3 + 2 + 3 + 2
        const int shares[] = { 3, 2, 3, 2 };
        for (int column = 0; column < 4; ++column) {
            table_->setColumnWidth(column, shares[column] * unit + 12);
        }
        table_->setColumnWidth(CatalogueEntriesModel::status, 112 + 12);
        table_->setColumnWidth(CatalogueEntriesModel::action, 44);
        table_->setFixedHeight(table_->horizontalHeader()->height()
            + rows * CatalogueEntryDelegate::tableRowHeight + 2 * table_->frameWidth());
    } else if (listing_->currentWidget() == cards_) {
        cards_->setFixedHeight(rows * CatalogueEntryDelegate::cardHeight + 2);
    }
    QWidget* shown = listing_->currentWidget();
    const bool list = shown == table_ || shown == cards_;
    // For table and cards maximumHeight gives back the fixed height set just above; the other
    // pages use their natural height. Changing the height can send another resize through
    // eventFilter, but with the same width and rows it arrives at the same value and settles.
    listing_->setFixedHeight(list ? shown->maximumHeight() : shown->sizeHint().height());
}

// Watches the toolbar and the listing, whose widths can change without any new data.
bool CatalogueScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == toolbar_) {
            arrangeToolbar();
        } else if (watched == listing_) {
            const bool wide = listing_->width() >= tableWidth;
            QWidget* current = listing_->currentWidget();
            // Swaps only between table and cards, so the loading page and the empty pages stay
            // put. The limit has to match the one in redraw, or a redraw and a resize would choose
            // different views for the same width.
            if ((current == table_ && !wide) || (current == cards_ && wide)) {
                listing_->setCurrentWidget(wide ? static_cast<QWidget*>(table_) : cards_);
            }
            // Runs even when the view stays the same, because the table's column widths follow the
            // listing's width.
            fitListing();
        }
    }
    // The event is passed on after it has been used, so the watched widgets still get their resize
    // unless the base class stops it.
    return AppScreen::eventFilter(watched, event);
}

} // namespace dovrenta

#include "moc_catalogue_screen.cpp"

/*
 * Turns shared provider state into the help browser's widgets. What the user types or picks goes
 * to the help session's notifier, and listeners on the session, catalogue, signed-in user and
 * translations answer with render(), which reads all four again. Inside the panes nothing is
 * updated straight from a click, so the session decides which query, category and article are on
 * show. Layout is separate: relayout() depends on the width alone. A popup leaves by emitting
 * closeRequested(), whereas the page goes back through the router.
 */
#include "features/help/presentation/help_docs_browser.h"

#include "core/feedback/feedback_card.h"
#include "core/localization/app_localization_providers.h"
#include "core/state/busy_state.h"
#include "features/auth/application/auth_controller.h"
#include "features/help/data/help_access_filter.h"
#include "features/help/data/help_docs_repository.h"
#include "features/help/presentation/help_article_view.h"
#include "features/help/presentation/help_docs_session.h"
#include "features/help/presentation/help_result_list.h"
#include "features/help/presentation/help_texts.h"
#include "shared/router/app_router.h"
#include "shared/router/app_routes.h"
#include "shared/router/route_names.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_box.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/shell_services.h"
#include "shared/widgets/surface_card.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace dovrenta {

namespace {

// The width holds when the panes stand side by side, the height when they are stacked; relayout()
// applies one and lifts the other.
constexpr int resultsWidth = 330;
constexpr int resultsHeight = 220;
// In milliseconds, so a message stays for five seconds unless it is closed sooner.
constexpr int snackBarLife = 5000;
constexpr int snackBarMaxWidth = 560;

// Id of the leading chip, which stands for no catalogue category. It is handed to setCategory()
// like any other id, and the chip is checked when the session holds this same value.
const QString allCategories = QStringLiteral("all");

// The accessible name gets the tip as it is, since buttons that show just an icon have no text for
// a screen reader to speak.
void setTip(QWidget* widget, const QString& tip)
{
    widget->setToolTip(plainToolTip(tip));
    widget->setAccessibleName(tip);
}

// The layout makes the card the child's parent. The card itself has no parent until the caller
// puts it in a layout.
QWidget* cardAround(QWidget* child)
{
    auto* card = new QFrame;
    setCardStyle(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(child);
    return card;
}

} // namespace

// Widgets created here without a parent get one when they enter a layout. Texts stay empty until
// render() fills them, and the listeners are attached after the widgets are built because render()
// touches nearly all of them.
HelpDocsBrowser::HelpDocsBrowser(ShellServices& shell, Form form, QWidget* parent)
    : QWidget(parent)
    , shell_(shell)
    , form_(form)
    , scope_(new ConsumerScope(shell.container(), this))
    , refreshing_(new BusyState(this))
    , subtitle_(new QLabel)
    , title_(new QLabel)
    , refresh_(AppPage::iconAction(AppIcon::refresh, {}))
    , refreshSpinner_(new ProgressSpinner(18))
    , close_(AppPage::iconAction(AppIcon::close, {}))
    , searchLabel_(new QLabel)
    , search_(new QLineEdit)
    , chipsRow_(new QWidget)
    , chipsLayout_(new FlowLayout(chipsRow_, ThemeMetrics::spacing))
    , chipGroup_(new QButtonGroup(this))
    , body_(new QWidget)
    , bodyLayout_(new QBoxLayout(QBoxLayout::TopToBottom, body_))
    , results_(new HelpResultList)
    , article_(new HelpArticleView)
    , loading_(new ProgressSpinner(32))
{
    setObjectName(QStringLiteral("helpDocsBrowser"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(form_ == Form::page ? 0 : 20, 4, form_ == Form::page ? 0 : 20, 16);
    column->setSpacing(12);
    header_ = buildHeader();
    column->addWidget(header_);

    setTextStyle(searchLabel_, TextStyle::labelLarge, TextTone::variant);
    column->addWidget(searchLabel_);
    search_->setObjectName(QStringLiteral("helpSearch"));
    search_->setClearButtonEnabled(true);
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    searchLabel_->setBuddy(search_);
    column->addWidget(search_);
    // textEdited reports the user's edits but not setText(), so render() can write to the field
    // without starting a loop. The query is noted in mirroredQuery_ before the session changes;
    // the render that follows then finds them equal and leaves the text and cursor alone.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        mirroredQuery_ = text;
        scope_->container().read(helpDocsSessionProvider.notifier()).setQuery(text);
    });
    // Enter searches as typed; the best result is shown already.
    connect(search_, &QLineEdit::returnPressed, results_, [this] { results_->setFocus(); });

    // The chips wrap onto further rows rather than run out of the width.
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsRow_->setObjectName(QStringLiteral("helpCategoryChips"));
    column->addWidget(chipsRow_);
    chipGroup_->setExclusive(true);
    // A button's id is its index in chips_. idClicked comes from clicks, not from setChecked(), so
    // marking the selected chip in renderChips() does not set the category again.
    connect(chipGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0 && id < chips_.size()) {
            scope_->container().read(helpDocsSessionProvider.notifier()).setCategory(chips_.at(id).first);
        }
    });

    resultsCard_ = cardAround(results_);
    articleCard_ = cardAround(article_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(12);
    bodyLayout_->addWidget(resultsCard_);
    bodyLayout_->addWidget(articleCard_, 1);
    column->addWidget(body_, 1);
    // Shares the column with body_; render() shows one and hides the other.
    column->addWidget(loading_, 1, Qt::AlignCenter);

    connect(results_, &HelpResultList::articleChosen, this, [this](const QString& id) {
        scope_->container().read(helpDocsSessionProvider.notifier()).selectArticle(id);
    });
    connect(article_, &HelpArticleView::articleRequested, this, [this](const QString& id) {
        scope_->container().read(helpDocsSessionProvider.notifier()).selectArticle(id);
    });
    connect(article_, &HelpArticleView::routeRequested, this, &HelpDocsBrowser::openRoute);

    // The new value is ignored, because render() reads every provider itself.
    const auto rerender = [this](const auto&) { render(); };
    scope_->bind(helpDocsSessionProvider, rerender);
    scope_->listen(helpDocsCatalogProvider, [this](const auto&, const auto&) { render(); });
    scope_->listen(authControllerProvider,
        [this](const std::optional<AppUser>& previous, const std::optional<AppUser>& next) {
            // Help opened for one user does not stay open past the sign-out.
            if (previous && !next && form_ == Form::popup) {
                Q_EMIT closeRequested();
                return;
            }
            // Reached on a sign-in, on a change of user, and on the page also after a sign-out:
            // the access filter depends on the user, so the visible articles may differ.
            render();
        });
    scope_->listen(activeTranslationsProvider, [this](const auto&, const auto&) { render(); });
    // Needed once here, because resizeEvent() calls relayout() just when the 760 px limit is
    // crossed. A browser that starts narrow would otherwise never get its stacked sizes.
    relayout();
}

HelpDocsBrowser::~HelpDocsBrowser() = default;

// Called by the constructor before any text is known. The Knowledgebase and Minimize buttons are
// made for a popup only, so both pointers stay null on the page.
QWidget* HelpDocsBrowser::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new IconBox(AppIcon::helpOutline), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_->setObjectName(QStringLiteral("helpTitle"));
    setTextStyle(title_, TextStyle::titleLarge);
    subtitle_->setObjectName(QStringLiteral("helpSubtitle"));
    setTextStyle(subtitle_, TextStyle::bodySmall, TextTone::variant);
    subtitle_->setWordWrap(true);
    // Room for two lines plus 4 px, worked out once from the font at this point: a line spacing of
    // 16 gives 36.
    subtitle_->setMaximumHeight(2 * subtitle_->fontMetrics().lineSpacing() + 4);
    for (QLabel* label : { title_, subtitle_ }) {
        // The subtitle can contain a screen title from the session, which must not be read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        titles->addWidget(label);
    }
    row->addLayout(titles, 1);

    refresh_->setObjectName(QStringLiteral("helpRefresh"));
    refreshSpinner_->hide();
    row->addWidget(refreshSpinner_, 0, Qt::AlignVCenter);
    row->addWidget(refresh_, 0, Qt::AlignTop);
    connect(refresh_, &QToolButton::clicked, this, &HelpDocsBrowser::refresh);
    // Button and spinner follow the busy state rather than the click, so they recover whether the
    // load succeeds or fails.
    connect(refreshing_, &BusyState::changed, this, [this](bool busy) {
        refresh_->setDisabled(busy);
        refreshSpinner_->setVisible(busy);
    });
    if (form_ == Form::popup) {
        knowledgebase_ = new QPushButton;
        knowledgebase_->setObjectName(QStringLiteral("helpKnowledgebase"));
        setButtonStyle(knowledgebase_, ButtonStyle::text);
        knowledgebase_->setIcon(AppIcons::icon(AppIcon::openInFull, &ThemeColors::primary));
        connect(knowledgebase_, &QPushButton::clicked, this, &HelpDocsBrowser::openKnowledgebase);
        row->addWidget(knowledgebase_, 0, Qt::AlignTop);
        minimize_ = AppPage::iconAction(AppIcon::minimize, {});
        minimize_->setObjectName(QStringLiteral("helpMinimize"));
        // Differs from Close in what the session is told: minimize() instead of close(). The
        // session is told first, and the popup is asked to go last.
        connect(minimize_, &QToolButton::clicked, this, [this] {
            scope_->container().read(helpDocsSessionProvider.notifier()).minimize();
            Q_EMIT closeRequested();
        });
        row->addWidget(minimize_, 0, Qt::AlignTop);
    }
    close_->setObjectName(QStringLiteral("helpClose"));
    connect(close_, &QToolButton::clicked, this, [this] {
        scope_->container().read(helpDocsSessionProvider.notifier()).close();
        // On the page there is no popup to close, so the route is popped. With nothing to go back
        // to, the page stays and just the session is closed.
        if (form_ == Form::popup) {
            Q_EMIT closeRequested();
        } else if (shell_.router().canPop()) {
            shell_.router().pop();
        }
    });
    row->addWidget(close_, 0, Qt::AlignTop);
    return header;
}

QList<QPushButton*> HelpDocsBrowser::categoryChips() const
{
    QList<QPushButton*> chips;
    for (QAbstractButton* button : chipGroup_->buttons()) {
        // The cast holds because renderChips() puts nothing but QPushButtons in the group.
        chips.append(static_cast<QPushButton*>(button));
    }
    return chips;
}

// Can run at any time and any number of times, as it derives everything from the current provider
// values. Until the catalogue is ready it updates the header and search texts and then stops.
void HelpDocsBrowser::render()
{
    ProviderContainer& container = scope_->container();
    const HelpDocsSession session = container.read(helpDocsSessionProvider);
    const AsyncValue<HelpDocsCatalog> loaded = container.read(helpDocsCatalogProvider);
    const HelpTexts texts(container.read(activeTranslationsProvider));

    title_->setText(texts.t("help.title", "Help Docs"));
    // A route name selects the contextual text, and a missing title leaves its place empty. With
    // the title "Orders" the fallback reads "Suggestions are prioritized for Orders."
    subtitle_->setText(session.currentRouteName
            ? texts.t("help.subtitle.contextual", "Suggestions are prioritized for {title}.")
                  .replace(QStringLiteral("{title}"), session.currentTitle.value_or(QString()))
            : texts.t("help.subtitle.default", "Search workflows, settings, and troubleshooting."));
    setTip(refresh_, texts.t("common.refresh", "Refresh"));
    setTip(close_, texts.t("common.close", "Close"));
    // Both popup buttons are created together, so this test covers minimize_ too.
    if (knowledgebase_) {
        knowledgebase_->setText(texts.t("help.knowledgebase", "Knowledgebase"));
        setTip(minimize_, texts.t("common.minimize", "Minimize"));
    }
    searchLabel_->setText(texts.t("help.search", "Search help"));
    search_->setPlaceholderText(
        texts.t("help.search.hint", "Try POS, receipt, permissions, OTP, table status..."));
    search_->setAccessibleName(searchLabel_->text());
    // Copies the query into the field when the session changed it by some other way than typing.
    // The optional starts empty, so the first render copies too. After typing "po" both sides hold
    // "po" and nothing happens; if the session then clears its query, "po" differs from "" and the
    // field is emptied.
    if (mirroredQuery_ != session.query) {
        mirroredQuery_ = session.query;
        if (search_->text() != session.query) {
            search_->setText(session.query);
            search_->setCursorPosition(int(session.query.size()));
        }
    }

    // Until the first catalogue arrives only the progress indicator shows.
    const bool ready = loaded.hasValue() || (loaded.hasError() && !loaded.isLoading());
    loading_->setVisible(!ready);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* part :
        { header_, static_cast<QWidget*>(searchLabel_), static_cast<QWidget*>(search_), chipsRow_, body_ }) {
        part->setVisible(ready);
    }
    if (!ready) {
        return;
    }
    // A catalogue that failed (only the local store can fail) shows as empty.
    const HelpDocsCatalog catalog = loaded.hasValue() ? loaded.value() : HelpDocsCatalog {};
    const HelpAccessFilter filter(catalog, container.read(authControllerProvider));
    const HelpDocsCatalog visible = filter.visibleCatalog();
    // The search gets the filtered catalogue, so an article the user may not see cannot turn up as
    // a result.
    const QList<HelpSearchResult> found = searchHelpArticles(visible.articles, visible.categories,
        session.categoryId, session.currentRouteName, session.query, std::nullopt, texts.translate());
    // A selected article stays shown even when the query no longer finds it, as long as it is
    // visible to this user. Otherwise the first result steps in. That choice is not written to the
    // session, so it keeps changing with the query until the user picks an article. The pointer
    // refers to data of this call and must not be kept.
    const HelpArticle* shown
        = session.selectedArticleId ? visible.articleById(*session.selectedArticleId) : nullptr;
    if (shown == nullptr && !found.isEmpty()) {
        shown = &found.first().article;
    }

    // "All" comes first, so the chip list is not empty even for an empty catalogue.
    QList<std::pair<QString, QString>> chips { { allCategories, texts.t("common.all", "All") } };
    for (const HelpCategory& category : visible.categories) {
        chips.append({ category.id, texts.label(category) });
    }
    renderChips(chips, session.categoryId);

    results_->showResults(found, visible, shown ? std::optional<QString>(shown->id) : std::nullopt, texts);
    // Makes a new widget on each call, because the results card and the article pane may each need
    // one at the same time.
    const auto emptyState = [&texts](bool typed) {
        return typed ? new EmptyState(texts.app(), texts.t("help.empty.no_match", "No matching help"),
                   texts.t("help.empty.no_match_hint",
                       "Try a broader word such as POS, invoice, table, role, or OTP."),
                   AppIcon::searchOff)
                     : new EmptyState(texts.app(), texts.t("help.empty.no_articles", "No help articles"),
                         texts.t("help.empty.no_articles_hint",
                             "Try another category or open the full Knowledgebase."),
                         AppIcon::searchOff);
    };
    // Rebuilt on every render so that its texts follow the language. Deleting the widget also
    // takes it out of the card's layout.
    delete resultsEmpty_;
    resultsEmpty_ = nullptr;
    results_->setVisible(!found.isEmpty());
    if (found.isEmpty()) {
        resultsEmpty_ = emptyState(false);
        resultsEmpty_->setObjectName(QStringLiteral("helpResultsEmpty"));
        resultsCard_->layout()->addWidget(resultsEmpty_);
    }
    if (shown) {
        article_->showArticle(*shown, visible, filter, texts);
    } else {
        // Spaces alone do not count as a typed query, hence the trim.
        article_->showPlaceholder(emptyState(!search_->text().trimmed().isEmpty()));
    }
}

void HelpDocsBrowser::renderChips(const QList<std::pair<QString, QString>>& chips, const QString& selected)
{
    // Ids and labels are both compared, so a change of language rebuilds the chips, while a mere
    // change of selection keeps the buttons and their focus.
    if (chips != chips_) {
        chips_ = chips;
        // Later: a chip may be the one whose click led here.
        for (QAbstractButton* button : chipGroup_->buttons()) {
            // Leaving the group frees the id for the new chip of the same index. The old button is
            // hidden at once because deleteLater() acts only when control is back in the event
            // loop. buttons() returns a copy, so removing while looping is fine.
            chipGroup_->removeButton(button);
            chipsLayout_->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        for (int index = 0; index < chips_.size(); ++index) {
            auto* chip = new QPushButton(chips_.at(index).second);
            chip->setObjectName(QStringLiteral("helpCategoryChip"));
            setButtonStyle(chip, ButtonStyle::chip);
            chip->setCheckable(true);
            chipGroup_->addButton(chip, index);
            chipsLayout_->addWidget(chip);
        }
    }
    for (int index = 0; index < chips_.size(); ++index) {
        // In an exclusive group the checked button ignores setChecked(false) and gives way when
        // another is checked, so the order of this loop does not matter.
        chipGroup_->button(index)->setChecked(chips_.at(index).first == selected);
    }
}

// Each branch must undo the other's limits, since a fixed size sets both minimum and maximum. At
// 900 px the results are 330 wide and free in height; at 600 px they are 220 high and free in
// width. Exactly 760 counts as side by side.
void HelpDocsBrowser::relayout()
{
    sideBySide_ = width() >= sideBySideMinWidth;
    bodyLayout_->setDirection(sideBySide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide_) {
        resultsCard_->setFixedWidth(resultsWidth);
        resultsCard_->setMinimumHeight(0);
        resultsCard_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        resultsCard_->setMinimumWidth(0);
        resultsCard_->setMaximumWidth(QWIDGETSIZE_MAX);
        resultsCard_->setFixedHeight(resultsHeight);
    }
}

void HelpDocsBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Growing from 700 to 750 changes nothing here; going from 750 to 780 crosses the limit and
    // rearranges the panes.
    if ((width() >= sideBySideMinWidth) != sideBySide_) {
        relayout();
    }
}

void HelpDocsBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // First showing only: when the browser is hidden and shown again, the focus is left where it
    // is.
    if (!focused_) {
        focused_ = true;
        // The search field takes the keyboard once the browser is on screen.
        QTimer::singleShot(0, search_, [search = search_] { search->setFocus(Qt::OtherFocusReason); });
    }
}

void HelpDocsBrowser::refresh()
{
    if (refreshing_->isBusy()) {
        return;
    }
    ProviderContainer& container = scope_->container();
    // Must come before future() below, so that the future belongs to the new load and not to the
    // one already finished.
    container.invalidate(helpDocsCatalogProvider);
    const HelpTexts texts(container.read(activeTranslationsProvider));
    // The callbacks just report the outcome; the new catalogue reaches the screen through the
    // listener on its provider. Both messages are translated now, in the language at the time of
    // the click.
    refreshing_->run(
        container.future(helpDocsCatalogProvider),
        [this, done = texts.t("help.refresh_done", "Help Docs refreshed.")](
            const HelpDocsCatalog&) { showSnackBar(done); },
        [this, failed = texts.t("help.refresh_failed", "We could not refresh Help Docs. Please try again.")](
            std::exception_ptr) { showSnackBar(failed); });
}

void HelpDocsBrowser::showSnackBar(const QString& message)
{
    // The browser's own snack bar, over its bottom edge, not an app toast.
    const HelpTexts texts(scope_->container().read(activeTranslationsProvider));
    auto* card = new FeedbackCard(
        FeedbackKind::info, message, FeedbackCard::Form::snackBar,
        [texts](const QString& key, const QString& fallback) { return texts.t(key, fallback); }, this);
    card->setObjectName(QStringLiteral("helpSnackBar"));
    // Leaves 16 px on each side until the maximum applies: a 400 px browser gets a 368 px card at
    // x 16, an 800 px one a 560 px card at x 120. The card is in no layout, so its place is set by
    // hand.
    const int cardWidth = std::min(width() - 32, snackBarMaxWidth);
    const int cardHeight
        = card->hasHeightForWidth() ? card->heightForWidth(cardWidth) : card->sizeHint().height();
    card->setGeometry((width() - cardWidth) / 2, height() - cardHeight - 16, cardWidth, cardHeight);
    connect(card, &FeedbackCard::closeRequested, card, &QObject::deleteLater);
    // Whichever comes first, the close button or the timer, removes the card. With the card as
    // context, the timer does nothing once it is gone.
    QTimer::singleShot(snackBarLife, card, &QObject::deleteLater);
    card->show();
    card->raise();
}

// The session is closed and closeRequested() sent whatever the name turns out to be; just the
// navigation depends on the check below. A path such as "/orders/:id" is not opened.
void HelpDocsBrowser::openRoute(const QString& routeName)
{
    scope_->container().read(helpDocsSessionProvider.notifier()).close();
    Q_EMIT closeRequested();
    // Catalogue actions open screens by name alone: a route that needs a
    // parameter, or that does not exist, is not opened.
    const AppRoute* route = findAppRoute(routeName);
    if (route && !route->path.contains(u':')) {
        shell_.router().go(routeName);
    }
}

void HelpDocsBrowser::openKnowledgebase()
{
    // Copied before the popup is asked to close, so the context below does not depend on what
    // closing does to the session. Unlike openRoute(), this does not close the session.
    const HelpDocsSession session = scope_->container().read(helpDocsSessionProvider);
    Q_EMIT closeRequested();
    RouteParameters query;
    // Without a current route the help page opens with no context parameter.
    if (session.currentRouteName) {
        query.insert(QStringLiteral("context"), *session.currentRouteName);
    }
    shell_.router().go(RouteNames::help, {}, query);
}

} // namespace dovrenta

#include "moc_help_docs_browser.cpp"

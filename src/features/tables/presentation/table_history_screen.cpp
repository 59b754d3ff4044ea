/*
 * Lists a table's past sessions under filters for customer and dates. The widgets write into
 * filters_, and followList turns that into a key, subscribes to the matching provider and passes
 * its states to showList, which stores the sessions for showSessions to draw. Only followList
 * changes shownKey_, so filters_ may run ahead of the list while a name is being typed. The route
 * is written separately, by Apply and Clear.
 */
#include "features/tables/presentation/table_history_screen.h"

#include "core/localization/money_text.h"
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "features/tables/presentation/table_session_sheet.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/date_picker_sheet.h"
#include "shared/widgets/picker_list.h"
#include "shared/widgets/sheet_parts.h"
#include "shared/widgets/surface_card.h"
#include "shared/widgets/widget_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int fieldGap = 10;

// The button gets no text here; retranslate fills in the date or the "Any date" wording, so it has
// to run before the screen is shown.
QPushButton* dateField(const char* objectName)
{
    auto* field = new QPushButton;
    field->setObjectName(QString::fromLatin1(objectName));
    setButtonStyle(field, ButtonStyle::outlined);
    field->setIcon(AppIcons::icon(AppIcon::calendar, &ThemeColors::onSurfaceVariant));
    return field;
}

// The key is taken by value so that the coroutine has its own copy: shownKey_ may move on to other
// filters while the reload is awaited.
QCoro::Task<> reloadList(ProviderContainer& container, TableSessionQuery key)
{
    container.reload(tableSessionHistoryProvider(key));
    auto loading = container.future(tableSessionHistoryProvider(key));
    co_await std::move(loading);
}

} // namespace

// The refresh action reads shownKey_ when it runs, so it reloads the list being followed and
// leaves out a name that was typed but not applied.
TableHistoryScreen::TableHistoryScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = QStringLiteral("Table history"),
            .showBack = true,
            .routeName = RouteNames::tables,
            .backRouteName = RouteNames::tables,
            .onRefresh = [this] { return reloadList(container(), shownKey_); } },
        parent)
    , filters_(TableHistoryFilters::fromRoute(
          entry.pathParameters.value(QStringLiteral("tableId")), entry.location.query))
    , list_(new PickerList)
{
    // The order matters: buildFilters and the view create the widgets that retranslate fills, and
    // followList comes last because its first answer already needs view_ and list_.
    body()->addWidget(buildFilters());
    body()->addSpacing(16);
    list_->setObjectName(QStringLiteral("historySessions"));
    list_->setTwoColumnWidth(twoColumnWidth);
    list_->setFitsRows(true);
    emptyText_ = wrappedLabel(QString(), TextStyle::bodyMedium, TextTone::variant);
    auto* empty = new SurfaceCard(emptyText_);
    empty->setObjectName(QStringLiteral("historyEmpty"));
    view_ = new AsyncView(texts(), list_, empty);
    view_->setObjectName(QStringLiteral("historyView"));
    // The page's refresh serves as the retry.
    view_->retryButton()->hide();
    connect(list_, &PickerList::picked, this, [this](int row) {
        // Rows are made in the order of sessions_, so the row number is also the index. The check
        // covers a pick that comes when no sessions are held, as after a change of key.
        if (sessions_ && row >= 0 && row < sessions_->size()) {
            openSession(sessions_->at(row));
        }
    });
    body()->addWidget(view_);
    retranslate();
    followList();
}

QWidget* TableHistoryScreen::buildFilters()
{
    auto* card = new SurfaceCard;
    card->setObjectName(QStringLiteral("historyFilters"));
    // The text from the route is set before textChanged is connected, so filling the field does
    // not count as typing.
    customer_ = new QLineEdit(filters_.customer);
    customer_->setObjectName(QStringLiteral("historyCustomer"));
    customer_->addAction(
        AppIcons::icon(AppIcon::personSearch, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    fromField_ = dateField("historyFromDate");
    toField_ = dateField("historyToDate");
    auto* fields = new QWidget;
    fields->installEventFilter(this);
    filterFields_ = new QBoxLayout(QBoxLayout::TopToBottom, fields);
    filterFields_->setContentsMargins(0, 0, 0, 0);
    filterFields_->setSpacing(fieldGap);
    for (QWidget* input : { static_cast<QWidget*>(customer_), static_cast<QWidget*>(fromField_),
             static_cast<QWidget*>(toField_) }) {
        QWidget* field = captionedField(QString(), input);
        // Captions are collected in the order customer, from, to; retranslate relies on that order
        // when it pairs them with its three texts.
        captions_.append(field->findChild<QLabel*>());
        filterFields_->addWidget(field, 1);
    }
    card->contentLayout()->addWidget(fields);
    clear_ = styledButton(QString(), AppIcon::filterOff, ButtonStyle::text, "historyClear");
    apply_ = styledButton(QString(), AppIcon::filter, ButtonStyle::filled, "historyApply");
    for (QPushButton* button : { clear_, apply_ }) {
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(fieldGap);
    buttons->addStretch(1);
    buttons->addWidget(clear_);
    buttons->addWidget(apply_);
    card->contentLayout()->addLayout(buttons);
    // Qt sets a tab order only between widgets of the same window, so this waits until the fields
    // and buttons have been placed in the card.
    setTabOrder(customer_, fromField_);
    setTabOrder(fromField_, toField_);
    setTabOrder(toField_, clear_);
    setTabOrder(clear_, apply_);

    // Each keystroke changes filters_ only. The list is left alone until something calls
    // followList: Enter, Apply, Clear or a picked date.
    connect(customer_, &QLineEdit::textChanged, this,
        [this](const QString& typed) { filters_.customer = typed; });
    connect(customer_, &QLineEdit::returnPressed, this, &TableHistoryScreen::applyFilters);
    connect(fromField_, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(toField_, &QPushButton::clicked, this, [this] { pickDate(false); });
    connect(apply_, &QPushButton::clicked, this, &TableHistoryScreen::applyFilters);
    connect(clear_, &QPushButton::clicked, this, &TableHistoryScreen::clearFilters);
    return card;
}

void TableHistoryScreen::retranslate()
{
    view_->retranslate(texts());
    view_->retryButton()->hide();
    const QString captions[] = { t("table.history.customer", "Customer name"),
        t("common.from_date", "From date"), t("common.to_date", "To date") };
    for (int i = 0; i < 3; ++i) {
        captions_[i]->setText(captions[i]);
        // Relies on captionedField having made the input the buddy of its caption; without a buddy
        // this would dereference null.
        captions_[i]->buddy()->setAccessibleName(captions[i]);
    }
    fromField_->setText(dateText(filters_.from));
    toField_->setText(dateText(filters_.to));
    clear_->setText(t("common.clear", "Clear"));
    apply_->setText(t("common.apply", "Apply"));
    emptyText_->setText(t("table.history.empty", "No completed table sessions match these filters."));
    // Rows hold finished text, so they are made again for the new language. During construction
    // there are no sessions yet and the call returns at once.
    showSessions();
}

QString TableHistoryScreen::dateText(const std::optional<QDate>& date) const
{
    // The pattern leaves out the year, and the day and month names follow the app's language, not
    // the system's.
    return date ? QLocale(texts().localeCode()).toString(*date, QStringLiteral("ddd, MMM d"))
                : t("common.any_date", "Any date");
}

bool TableHistoryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == filterFields_->parentWidget()) {
        const bool row = filterFields_->parentWidget()->width() >= filtersRowWidth;
        // Turning the existing layout keeps the same widgets, so typed text and focus survive. At
        // 759 the fields are stacked, at 760 they stand in a row.
        filterFields_->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    return AppScreen::eventFilter(watched, event);
}

void TableHistoryScreen::followList()
{
    const TableSessionQuery key = filters_.listKey();
    // Applying unchanged filters ends here and keeps the running subscription. The first call gets
    // past this because no subscription is active yet, whatever shownKey_ holds.
    if (listSubscription_.active() && key == shownKey_) {
        return;
    }
    shownKey_ = key;
    // Forgets the sessions of the former key. Otherwise showList would take them for an older
    // answer to the new key and leave them on screen while it loads.
    sessions_.reset();
    listSubscription_ = container().listen(tableSessionHistoryProvider(key),
        [this](const auto&, const AsyncValue<QList<TableSessionSummary>>& next) { showList(next); });
    // Shows the state the provider has now; the listener above handles the changes that follow.
    showList(container().read(tableSessionHistoryProvider(key)));
}

void TableHistoryScreen::showList(const AsyncValue<QList<TableSessionSummary>>& sessions)
{
    // All three conditions are needed: a reload that carries a value for a key not yet drawn has
    // no sessions_, and so shows the loading state.
    if (sessions.isLoading() && sessions.hasValue() && sessions_) {
        return; // the sessions on screen stay until the new answer
    }
    if (sessions.isLoading()) {
        view_->showLoading();
    } else if (sessions.hasError()) {
        view_->showFailure(
            t("table.history.load_error", "Table history could not be loaded."), sessions.error());
    } else {
        sessions_ = sessions.value();
        showSessions();
    }
}

void TableHistoryScreen::showSessions()
{
    if (!sessions_) {
        return;
    }
    const QLocale locale(texts().localeCode());
    const QColor primary = ThemeColors::of(this).primary;
    QList<PickerRow> rows;
    rows.reserve(sessions_->size());
    for (const TableSessionSummary& session : *sessions_) {
        // The badge carries the grand total and the second subtitle line the paid sum, so the two
        // differ for a session not paid in full. With 3 orders and 2 bills that line begins "3
        // orders - 2 bills - ".
        rows.append({ .icon = AppIcon::history,
            .title = customerTitle(session),
            .subtitle = historySessionRange(session, locale, t("table.history.date_unknown", "Date unknown"))
                + u'\n'
                + QStringLiteral("%1 orders - %2 bills - %3 paid")
                      .arg(session.orderCount)
                      .arg(session.billCount)
                      .arg(moneyText(texts(), session.paidTotal)),
            .badge = moneyText(texts(), session.grandTotal),
            .badgeColor = primary });
    }
    list_->setRows(std::move(rows));
    if (sessions_->isEmpty()) {
        view_->showEmpty();
    } else {
        view_->showContent();
    }
}

QString TableHistoryScreen::customerTitle(const TableSessionSummary& session) const
{
    // A name of blanks only counts as no name. A real name is shown as stored, without trimming.
    return session.customerName && !session.customerName->trimmed().isEmpty()
        ? *session.customerName
        : t("table.history.walk_in", "Walk-in customer");
}

void TableHistoryScreen::pickDate(bool from)
{
    const std::optional<QDate> value = from ? filters_.from : filters_.to;
    // A "to" date gets the chosen "from" date as its earliest day; a "from" date is given no such
    // limit.
    const std::optional<QDate> earliest = from ? std::nullopt : filters_.from;
    const HistoryDateBounds bounds
        = HistoryDateBounds::of(value, earliest, BusinessClock::businessDate(Clock::current().now()));
    const QString title = from ? t("common.from_date", "From date") : t("common.to_date", "To date");
    // The namespace has to be written out, because inside the class the plain name finds this
    // method and not the function that opens the picker.
    run(
        dovrenta::pickDate(dialogs(), texts(), this, { title, bounds.first, bounds.initial, bounds.last }),
        [this, from](const std::optional<QDate>& picked) {
            // Closing the picker without a date leaves the filter and the list as they were. A
            // picked date updates the list but not the route, which waits for Apply.
            if (!picked) {
                return;
            }
            (from ? filters_.from : filters_.to) = *picked;
            (from ? fromField_ : toField_)->setText(dateText(picked));
            followList();
        },
        logFailure("Picking a date"));
}

void TableHistoryScreen::applyFilters()
{
    // The list is switched here directly; the navigation after it only records the filters in the
    // location.
    followList();
    router().goKeepingPage(
        RouteNames::tableHistory, { { QStringLiteral("tableId"), filters_.tableId } }, filters_.routeQuery());
}

void TableHistoryScreen::clearFilters()
{
    // Clearing a filled field emits textChanged, which empties filters_.customer. The dates have
    // no such signal, so they and their button texts are reset by hand, and all of it must come
    // before followList reads the key.
    customer_->clear();
    filters_.from.reset();
    filters_.to.reset();
    fromField_->setText(dateText(std::nullopt));
    toField_->setText(dateText(std::nullopt));
    followList();
    router().goKeepingPage(RouteNames::tableHistory, { { QStringLiteral("tableId"), filters_.tableId } });
}

void TableHistoryScreen::openSession(const TableSessionSummary& session)
{
    // The same rule as customerTitle, so the sheet's heading matches the row that was picked. A
    // change to one belongs in the other.
    const QString title = session.customerName && !session.customerName->trimmed().isEmpty()
        ? *session.customerName
        : t("table.history.walk_in", "Walk-in customer");
    // The ids and the title are handed over as copies, so the open sheet does not depend on
    // sessions_, which a refresh may replace meanwhile.
    run(
        TableSessionSheet::open(container(), container().read(dialogsProvider), texts(), this,
            { filters_.tableId, session.id }, title),
        [] {}, logFailure("Showing a table session"));
}

} // namespace dovrenta

#include "moc_table_history_screen.cpp"

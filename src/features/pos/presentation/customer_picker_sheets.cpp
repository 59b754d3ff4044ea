/*
 * Lets the user choose a customer for an order or add a new one on the spot. The picker watches a
 * search provider for the typed text and swaps that watch on each change, keeping shown_ in step
 * with the rows so that a tapped row finds its customer. Its add buttons close it without an
 * answer; the static pick then sees a shared flag and opens the new-customer form in its place.
 * The form validates, saves through the repository and answers with the saved customer, or stays
 * open with the error.
 */
#include "features/pos/presentation/customer_picker_sheets.h"

#include "core/localization/app_localization_providers.h"
#include "core/localization/failure_text.h"
#include "core/state/consumer_scope.h"
#include "core/utils/detached.h"
#include "core/utils/form_validators.h"
#include "features/customers/data/customers_repository.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include <utility>

namespace dovrenta {

namespace {

QPushButton* addCustomerButton(const QString& label, ButtonStyle style)
{
    auto* button = new QPushButton(label);
    setButtonStyle(button, style);
    // The icon of a filled button lies on the primary colour and needs the contrasting one; a text
    // button's icon takes the primary colour itself.
    button->setIcon(AppIcons::icon(
        AppIcon::person, style == ButtonStyle::filled ? &ThemeColors::onPrimary : &ThemeColors::primary));
    return button;
}

// Gives two lines when there is a default location, such as "5550100" above "12 Main Street", else
// the number alone.
QString subtitleOf(const Customer& customer)
{
    const std::optional<CustomerLocation> location = customer.defaultLocation();
    return location ? customer.mobileNumber + u'\n' + location->address : customer.mobileNumber;
}

} // namespace

// Delegates so that the translations exist before the base class is built: the base needs the
// title and search hint, and it is initialised ahead of the members.
CustomerPickerSheet::CustomerPickerSheet(ProviderContainer& container,
    std::optional<QString> currentCustomerId, std::function<void(Customer)> answer, std::function<void()> add,
    QWidget* parent)
    : CustomerPickerSheet(translationsFromContext(container), container, std::move(currentCustomerId),
        std::move(answer), std::move(add), parent)
{ }

CustomerPickerSheet::CustomerPickerSheet(const AppTranslations& texts, ProviderContainer& container,
    std::optional<QString> currentCustomerId, std::function<void(Customer)> answer, std::function<void()> add,
    QWidget* parent)
    : SearchPickerSheet(texts, texts.t("customers.select", "Select Customer"),
        texts.t("customers.search", "Search customers"), parent)
    , container_(container)
    , currentCustomerId_(std::move(currentCustomerId))
{
    setObjectName(QStringLiteral("customerPickerSheet"));
    setEmptyText(texts.t("customers.empty.none", "No customers found."));
    QPushButton* headerAdd = addCustomerButton(texts.t("common.add", "Add"), ButtonStyle::text);
    headerAdd->setObjectName(QStringLiteral("customerPickerAdd"));
    header()->actions()->addWidget(headerAdd);
    QPushButton* emptyAdd = addCustomerButton(texts.t("customers.add", "Add Customer"), ButtonStyle::filled);
    emptyAdd->setObjectName(QStringLiteral("customerPickerEmptyAdd"));
    emptyActions()->addWidget(emptyAdd);
    // The add action decides what follows; the picker closes with nothing.
    const auto adding = [this, add = std::move(add)] {
        // add() runs before the sheet is dismissed, so the flag it sets in pick is already there
        // when pick resumes. In the other order pick could take the dismissal for a plain close.
        add();
        ModalBottomSheet::dismissHolder(this);
    };
    connect(headerAdd, &QPushButton::clicked, this, adding);
    connect(emptyAdd, &QPushButton::clicked, this, adding);
    connect(this, &SearchPickerSheet::searchChanged, this,
        [this](const QString& text) { watch(text.trimmed()); });
    // The row number is looked up in shown_ at the time of the tap, not at connection, so it
    // matches the latest rows.
    connect(this, &SearchPickerSheet::picked, this,
        [this, answer = std::move(answer)](int row) { answer(shown_.at(row)); });
    watch(QString());
    // The local customers are refreshed from the service in the background:
    // the watched search shows the result when it lands; a failure leaves
    // the local list as it is.
    detached(
        [](std::shared_ptr<CustomersRepository> customers) -> QCoro::Task<> {
            // The repository comes in as a parameter, not a capture, so the coroutine frame owns
            // it. A capture would die with the temporary lambda while the listing is still
            // running.
            auto listing = customers->listCustomers();
            co_await std::move(listing);
        }(container.read(customersRepositoryProvider)),
        "Refreshing the customers");
}

CustomerPickerSheet::~CustomerPickerSheet()
{
    // The subscription ends before its search is released, so this sheet no longer listens to a
    // search it has given up.
    delete scope_;
    releaseCustomersSearch(container_, watched_, QString());
}

// Moves the sheet from one search to another: it ends the old subscription, releases the old
// search and binds to the new one. The constructor calls it once to list customers before anything
// is typed.
void CustomerPickerSheet::watch(const QString& search)
{
    delete scope_;
    // The exchange records the new search and passes the old one to the release in one step, so
    // watched_ names the search that the next call or the destructor must release.
    releaseCustomersSearch(container_, std::exchange(watched_, search), search);
    scope_ = new ConsumerScope(container_, this);
    scope_->bind(customersSearchProvider(search), [this](const AsyncValue<QList<Customer>>& customers) {
        // A value is tried first, so customers that are still available stay listed even if the
        // state also carries an error. An error without a value gives an empty list, which brings
        // up the empty state with its add button.
        if (const QList<Customer>* listed = customers.valueOrNull()) {
            show(*listed);
        } else if (customers.hasError()) {
            show({});
        } else if (shown_.isEmpty()) {
            // While a new search loads, the rows of the previous one stay. The loading state
            // appears just when there are no customers to keep showing.
            showLoading();
        }
    });
}

// Replaces shown_ and the rows together; changing one without the other would make a tap answer
// with the wrong customer.
void CustomerPickerSheet::show(const QList<Customer>& customers)
{
    shown_ = customers;
    QList<PickerRow> rows;
    for (const Customer& customer : shown_) {
        rows.append({ .icon = AppIcon::person,
            .title = customer.name,
            .subtitle = subtitleOf(customer),
            .marked = currentCustomerId_ == customer.id });
    }
    setRows(std::move(rows));
}

// The container is used again after the first sheet closes, so it must outlive the whole call, not
// just its start.
QCoro::Task<std::optional<Customer>> CustomerPickerSheet::pick(
    ProviderContainer& container, QPointer<QWidget> context, std::optional<QString> currentCustomerId)
{
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    // Shared between this coroutine and the sheet's callback, so the flag stays valid whichever of
    // the two ends first.
    const auto adding = std::make_shared<bool>(false);
    // The context is copied here and not moved, because it is checked and used again for the
    // second sheet.
    auto showing = dialogs->sheet<Customer>(context,
        [&container, &currentCustomerId, adding](SheetAnswer<Customer> answer) -> QWidget* {
            return new CustomerPickerSheet(
                container, currentCustomerId, std::move(answer), [adding] { *adding = true; });
        },
        { .heightFraction = 0.86, .fixedHeight = true });
    std::optional<Customer> chosen = co_await std::move(showing);
    // Ends here with the chosen customer, or with none when the sheet was closed without Add or
    // the context widget has gone in the meantime.
    if (chosen || !*adding || !context) {
        co_return chosen;
    }
    auto creating = NewCustomerSheet::create(container, context);
    co_return co_await std::move(creating);
}

NewCustomerSheet::NewCustomerSheet(
    ProviderContainer& container, std::function<void(Customer)> answer, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , texts_(translationsFromContext(container))
    , answer_(std::move(answer))
{
    setObjectName(QStringLiteral("newCustomerSheet"));
    const AppTranslations& t = texts_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(10);

    header_ = new SheetHeader(t, t.t("customers.add", "Add Customer"));
    column->addWidget(header_);
    const auto field
        = [column](const QString& label, QWidget* input) { column->addWidget(captionedField(label, input)); };
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("newCustomerName"));
    field(t.t("customers.field.name", "Customer name"), name_);
    mobile_ = new QLineEdit;
    mobile_->setObjectName(QStringLiteral("newCustomerMobile"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field(t.t("field.mobile_number", "Mobile number"), mobile_);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("newCustomerNotes"));
    // Tab would otherwise be typed into the notes, and the tab order set below would stop there.
    notes_->setTabChangesFocus(true);
    // The field grows between two and four lines, with 16 px added for the frame: at a line
    // spacing of 20 px that is 56 to 96 px.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(2 * line + 16);
    notes_->setMaximumHeight(4 * line + 16);
    field(t.t("field.notes", "Notes"), notes_);
    active_ = new ChoiceTile(AppIcon::person, t.t("status.active", "Active"), QString());
    active_->setObjectName(QStringLiteral("newCustomerActive"));
    active_->setChecked(true);
    column->addWidget(active_);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("newCustomerError"));
    error_->setWordWrap(true);
    error_->hide();
    setTextStyle(error_, TextStyle::bodyMedium, TextTone::error);
    column->addWidget(error_);
    column->addStretch(1);

    actions_ = new QWidget;
    // The buttons get a QBoxLayout of their own, whose direction resizeEvent can turn. Its
    // static_cast relies on this type.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, actions_);
    row->setContentsMargins(0, 0, 0, 0);
    cancel_ = new QPushButton(t.t("common.cancel", "Cancel"));
    cancel_->setObjectName(QStringLiteral("newCustomerCancel"));
    setButtonStyle(cancel_, ButtonStyle::outlined);
    connect(cancel_, &QPushButton::clicked, this, [this] { ModalBottomSheet::dismissHolder(this); });
    add_ = addCustomerButton(t.t("customers.add", "Add Customer"), ButtonStyle::filled);
    add_->setObjectName(QStringLiteral("newCustomerAdd"));
    connect(add_, &QPushButton::clicked, this, [this] {
        auto saving = save();
        detached(std::move(saving), "Saving a customer");
    });
    row->addWidget(cancel_, 1);
    row->addWidget(add_, 1);
    column->addWidget(actions_);
    // Enter leads from the name to the number and on to the notes. The qOverload<> picks the
    // setFocus without arguments, as the plain name is ambiguous.
    connect(name_, &QLineEdit::returnPressed, mobile_, qOverload<>(&QWidget::setFocus));
    connect(mobile_, &QLineEdit::returnPressed, notes_, qOverload<>(&QWidget::setFocus));
    setTabOrder(name_, mobile_);
    setTabOrder(mobile_, notes_);
    setTabOrder(notes_, active_);
    setTabOrder(active_, cancel_);
    setTabOrder(cancel_, add_);
}

// Cancel comes first in the layout, so BottomToTop is what puts the add button above it when the
// two are stacked.
void NewCustomerSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Side by side from 360 px, else the add button on top.
    static_cast<QBoxLayout*>(actions_->layout())
        ->setDirection(width() >= 360 ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
}

// An empty text hides the label as well, which is how save clears the message of an earlier
// attempt.
void NewCustomerSheet::showError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

// Locks the close button, both action buttons and the active tile while a save runs, so a second
// click cannot start another save.
void NewCustomerSheet::setSaving(bool saving)
{
    for (QWidget* control :
        std::initializer_list<QWidget*> { header_->closeButton(), cancel_, add_, active_ }) {
        control->setEnabled(!saving);
    }
    add_->setText(saving ? texts_.t("common.saving", "Saving") : texts_.t("customers.add", "Add Customer"));
}

QCoro::Task<> NewCustomerSheet::save()
{
    const QString label = texts_.t("customers.field.name", "Customer name");
    // The number is checked just when the name has passed, so one message shows at a time. A
    // refusal returns before anything is locked or sent.
    std::optional<QString> refusal = FormValidators::personName(name_->text(), label);
    if (!refusal) {
        refusal = FormValidators::mobileNumber(mobile_->text());
    }
    if (refusal) {
        showError(*refusal);
        co_return;
    }
    setSaving(true);
    showError(QString());
    // The form can be destroyed while the request runs, so after the wait its members are touched
    // only if this pointer is still set. The local shared pointer keeps the repository alive for
    // the same stretch.
    const QPointer<NewCustomerSheet> self(this);
    const std::shared_ptr<CustomersRepository> customers = container_.read(customersRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto saving = customers->saveCustomer({ .name = name_->text(),
            .mobileNumber = mobile_->text(),
            .notes = notes_->toPlainText(),
            .isActive = active_->isChecked() });
        const Customer saved = co_await std::move(saving);
        // If the form has gone, the customer is saved all the same but nobody is answered. The
        // answer comes after unlocking, so nothing touches the form once it is given.
        if (self) {
            setSaving(false);
            answer_(saved);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on failure alone, as the success path has returned. The form is unlocked and keeps
    // what was typed, so the user can try again.
    if (self) {
        setSaving(false);
        showError(failureText(texts_, failure));
    }
}

QCoro::Task<std::optional<Customer>> NewCustomerSheet::create(
    ProviderContainer& container, QPointer<QWidget> context)
{
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto showing = dialogs->sheet<Customer>(std::move(context),
        [&container](SheetAnswer<Customer> answer) -> QWidget* {
            auto* scroll = new QScrollArea;
            // Makes the form follow the sheet's width, which resizeEvent reads to arrange the
            // buttons.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The scroll area takes ownership of the form, so handing the area to the dialog hands
            // over both.
            scroll->setWidget(new NewCustomerSheet(container, std::move(answer)));
            return scroll;
        },
        { .heightFraction = 0.72 });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_customer_picker_sheets.cpp"

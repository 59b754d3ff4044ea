/*
 * Implements the store, invoice and UPI tabs of the settings, each of which fills its fields from
 * a provider once and sends them back on save. The store and invoice tabs share a base that
 * follows the store configuration: show() turns each state of the provider into the progress bar,
 * the error box or a call of fill(), and then calls redraw(). Later values update loaded_ but not
 * the fields, so what the user has typed stays. Derived constructors build their widgets first,
 * then call retranslate() and finally follow(). Saving is blocked until a value has loaded, since
 * a save would otherwise send blanks.
 */
#include "features/settings/presentation/store_config_tabs.h"

#include "core/feedback/app_feedback.h"
#include "core/permissions/media_permission_providers.h"
#include "core/permissions/media_permission_service.h"
#include "core/utils/form_validators.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/settings/application/settings_forms.h"
#include "features/settings/application/settings_saves.h"
#include "features/settings/presentation/settings_widgets.h"
#include "shared/media/picture_files.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/switch_list_tile.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>

namespace dovrenta {

namespace {

// Fields side by side from this width of the tab.
constexpr int pairedWidth = 620;

QLineEdit* lineField(const char* objectName, const QString& hint = {})
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(objectName));
    field->setPlaceholderText(hint);
    return field;
}

// A text of `minLines` to `maxLines` lines; Tab moves on.
QPlainTextEdit* textArea(const char* objectName, int minLines, int maxLines)
{
    auto* area = new QPlainTextEdit;
    area->setObjectName(QString::fromLatin1(objectName));
    area->setTabChangesFocus(true);
    // The heights follow the font as it is now: with a line spacing of 18 px, 2 to 4 lines give 60
    // to 96 px.
    const int line = area->fontMetrics().lineSpacing();
    area->setMinimumHeight(minLines * line + 24);
    area->setMaximumHeight(maxLines * line + 24);
    return area;
}

// An absent text becomes an empty area, so a value that was never set and an empty one look the
// same.
void setText(QPlainTextEdit* area, const std::optional<QString>& text)
{
    area->setPlainText(text.value_or(QString()));
}

// Both overloads use the same conversion to an optional, so line fields and text areas treat their
// input alike when a change is built.
std::optional<QString> textOf(const QLineEdit* field)
{
    return FormValidators::optionalText(field->text());
}

std::optional<QString> textOf(const QPlainTextEdit* area)
{
    return FormValidators::optionalText(area->toPlainText());
}

} // namespace

StoreConfigTabBase::StoreConfigTabBase(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , loading_(new QProgressBar)
    , error_(new SettingsInlineError)
    , saving_(new BusyState(this))
{
    loading_->setObjectName(QStringLiteral("settingsLoading"));
    // A range from 0 to 0 makes the bar show activity without a percentage, as the load reports no
    // progress.
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedHeight(4);
    error_->hide();
    body()->setSpacing(14);
    body()->addWidget(loading_);
    body()->addWidget(error_);
    // redraw() is pure virtual here. The lambda runs on a change of the busy state, not during
    // this constructor, when the derived part does not exist yet.
    connect(saving_, &BusyState::changed, this, [this] { redraw(); });
}

// Must come last in a derived constructor: show() reaches the virtual fill() and redraw(), which
// use widgets that the derived class creates.
void StoreConfigTabBase::follow()
{
    bind(storeConfigProvider, [this](const AsyncValue<StoreConfig>& config) { show(config); });
}

void StoreConfigTabBase::show(const AsyncValue<StoreConfig>& config)
{
    const StoreConfig* value = config.valueOrNull();
    // The bar is for a load with nothing to show yet. A reload that still carries the earlier
    // value leaves the tab as it is.
    loading_->setVisible(config.isLoading() && value == nullptr);
    // An error counts only when the load has ended and there is no value, so the box and the
    // progress bar are never shown together.
    const bool failed = !config.isLoading() && config.hasError() && value == nullptr;
    error_->setVisible(failed);
    if (failed) {
        // The failure is kept because retranslate() has to build the same message again in another
        // language.
        failure_ = config.error();
        showFailure();
    }
    if (value != nullptr && !config.isLoading()) {
        // loaded_ doubles as the mark that the fields were filled, so it is tested before it is
        // set. Filling again would throw away unsaved edits; storing every later value still
        // matters, because the invoice tab builds its save from it.
        if (!loaded_) {
            fill(*value);
        }
        loaded_ = *value;
    }
    // Needed even after fill(): in the invoice tab, setting the logo field already triggers
    // redraw(), but at that moment hasLoaded() is still false and the buttons stay disabled.
    redraw();
}

void StoreConfigTabBase::showFailure()
{
    error_->showFailure(texts(), failedText(), failure_, [this] { container().reload(storeConfigProvider); });
}

// The confirmation arrives as finished text and is captured by value, because it is shown after
// this call has returned. The change was likewise built at the click, so edits made while the save
// runs are not part of it.
void StoreConfigTabBase::save(StoreConfigChange change, QString savedText)
{
    saving_->run(
        settings_saves::saveStoreConfig(container(), std::move(change)),
        [savedText] { AppFeedback().showSnackBar(FeedbackKind::info, savedText); },
        logFailure("Saving the store configuration", QtDebugMsg));
}

StoreConfigTab::StoreConfigTab(ShellServices& shell, QWidget* parent)
    : StoreConfigTabBase(shell, parent)
    , nameLabel_(fieldLabel())
    , phoneLabel_(fieldLabel())
    , addressLabel_(fieldLabel())
    , gstinLabel_(fieldLabel())
    , taxRateLabel_(fieldLabel())
    , name_(lineField("storeName", QStringLiteral("Dovrenta")))
    , phone_(lineField("storePhone", QStringLiteral("9876543210")))
    , address_(textArea("storeAddress", 2, 4))
    , gstin_(lineField("storeGstin"))
    , taxRate_(lineField("storeTaxRate"))
    , requireCleaning_(new SwitchListTile)
    , preparedDeletion_(new SwitchListTile)
    , save_(new BusyButton(AppIcon::save))
{
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    gstin_->setInputMethodHints(Qt::ImhPreferUppercase);
    // textEdited is emitted for the user's input and not for setText(), so the handler does not
    // call itself. setText() moves the cursor to the end, hence the saved position: typing "b"
    // after "22A" in "22AC" gives "22AbC" with the cursor at 4, and without the restore it would
    // jump to 5.
    connect(gstin_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = gstin_->cursorPosition();
            gstin_->setText(text.toUpper());
            gstin_->setCursorPosition(cursor);
        }
    });
    taxRate_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Limits the form of the input, not its range: "18.5" and an empty field match and a third
    // decimal cannot be typed, but "999" matches too. The save handler therefore checks the parsed
    // rate as well. The field owns the validator.
    taxRate_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d{0,2})?")), taxRate_));
    auto* percent = new QLabel(QStringLiteral("%"));
    percent->setTextFormat(Qt::PlainText);
    auto* taxRow = new QWidget;
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(taxRate_, 1);
    taxLayout->addWidget(percent);
    requireCleaning_->setObjectName(QStringLiteral("storeRequireCleaning"));
    preparedDeletion_->setObjectName(QStringLiteral("storePreparedDeletion"));
    save_->setObjectName(QStringLiteral("storeSave"));

    body()->addWidget(labeledField(nameLabel_, name_));
    body()->addWidget(labeledField(phoneLabel_, phone_));
    body()->addWidget(labeledField(addressLabel_, address_));
    body()->addWidget(
        pairedFields(labeledField(gstinLabel_, gstin_), labeledField(taxRateLabel_, taxRow), pairedWidth));
    body()->addWidget(requireCleaning_);
    body()->addWidget(preparedDeletion_);
    body()->addWidget(trailingRow(save_));
    // The labelled widget is the row that also holds the percent sign, so the label is tied to the
    // line edit itself, which can take the input.
    taxRateLabel_->setBuddy(taxRate_);

    connect(save_, &QPushButton::clicked, this, [this] {
        const TaxRateInput taxRate = parseTaxRate(taxRate_->text());
        // The rate is checked before a change is built, so a refused rate sends nothing and leaves
        // all fields as typed, with the focus on the one to correct.
        if (!taxRate.isValid) {
            AppFeedback().showWarning(t("settings.store.tax_rate_invalid",
                "Enter a tax rate from 0 to 100, with at most two decimals."));
            taxRate_->setFocus();
            return;
        }
        // `invoice` is not set here and keeps its default, which sets this change apart from the
        // one InvoiceConfigTab builds.
        StoreConfigChange change {
            .storeName = textOf(name_),
            .storePhone = textOf(phone_),
            .storeAddress = textOf(address_),
            .gstin = textOf(gstin_),
            .defaultTaxRate = taxRate.rate,
            .requireTableCleaning = requireCleaning_->isChecked(),
            .enablePreparedItemDeletion = preparedDeletion_->isChecked(),
        };
        save(change, t("settings.store.saved", "Store config saved."));
    });
    // The texts are set before the provider is followed, so the labels are in place when the first
    // state arrives.
    retranslate();
    follow();
}

void StoreConfigTab::retranslate()
{
    nameLabel_->setText(t("settings.store.name", "Store name"));
    phoneLabel_->setText(t("settings.store.phone", "Store phone"));
    addressLabel_->setText(t("settings.store.address", "Store address"));
    address_->setPlaceholderText(t("settings.store.address_hint", "Street, city, state"));
    gstinLabel_->setText(t("settings.store.gstin", "GSTIN"));
    taxRateLabel_->setText(t("settings.store.default_tax_rate", "Default tax rate"));
    requireCleaning_->setTexts(t("settings.store.require_cleaning", "Require table cleaning"),
        t("settings.store.require_cleaning_subtitle",
            "Tables move to needs cleaning before they can be opened again."));
    preparedDeletion_->setTexts(
        t("settings.store.enable_prepared_item_deletion", "Enable prepared item deletion"),
        t("settings.store.enable_prepared_item_deletion_subtitle",
            "Allows POS staff to decrease, delete, or edit remarks on prepared items after confirmation."));
    save_->setLabels(
        t("settings.store.save_config", "Save store config"), t("common.saving_short", "Saving"));
    // The error text is composed once when shown, so it has to be built again for the new
    // language. In the constructor's call the box is still hidden, which keeps failure_ from being
    // used before show() has set it.
    if (error_->isVisible()) {
        showFailure();
    }
}

void StoreConfigTab::fill(const StoreConfig& config)
{
    name_->setText(config.storeName.value_or(QString()));
    phone_->setText(config.storePhone.value_or(QString()));
    setText(address_, config.storeAddress);
    // setText() does not emit textEdited, so a stored value appears exactly as stored; the
    // conversion to capitals applies to typing.
    gstin_->setText(config.gstin.value_or(QString()));
    taxRate_->setText(formatTaxRate(config.defaultTaxRate));
    requireCleaning_->setChecked(config.requireTableCleaning);
    preparedDeletion_->setChecked(config.enablePreparedItemDeletion);
}

QString StoreConfigTab::failedText() const
{
    return t("settings.store.load_failed", "The store settings could not be loaded.");
}

void StoreConfigTab::redraw()
{
    save_->setSaving(saving()->isBusy());
    // Two conditions: a loaded value, so that blanks cannot replace the stored configuration, and
    // no running save, so that a second click cannot start another.
    save_->setEnabled(hasLoaded() && !saving()->isBusy());
    // Until the configuration has loaded there is nothing the switches could change.
    requireCleaning_->setEnabled(hasLoaded());
    preparedDeletion_->setEnabled(hasLoaded());
}

// Saving and uploading have separate busy states, so each button shows its own progress and an
// upload does not make the save button read "Saving".
InvoiceConfigTab::InvoiceConfigTab(ShellServices& shell, QWidget* parent)
    : StoreConfigTabBase(shell, parent)
    , prefixLabel_(fieldLabel())
    , logoLabel_(fieldLabel())
    , termsLabel_(fieldLabel())
    , commentsLabel_(fieldLabel())
    , prefix_(lineField("invoicePrefix", QStringLiteral("INV")))
    , logoUrl_(lineField("invoiceLogoUrl", QStringLiteral("https://example.com/logo.png")))
    , terms_(textArea("invoicePaymentTerms", 2, 5))
    , comments_(textArea("invoiceComments", 2, 5))
    , upload_(new BusyButton(AppIcon::image))
    , removeLogo_(new QPushButton)
    , save_(new BusyButton(AppIcon::save))
    , uploading_(new BusyState(this))
{
    logoUrl_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    upload_->setObjectName(QStringLiteral("invoiceUploadLogo"));
    setButtonStyle(upload_, ButtonStyle::tonal);
    removeLogo_->setObjectName(QStringLiteral("invoiceRemoveLogo"));
    setButtonStyle(removeLogo_, ButtonStyle::text);
    save_->setObjectName(QStringLiteral("invoiceSave"));

    auto* logoButtons = new QWidget;
    auto* logoRow = new QHBoxLayout(logoButtons);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->setSpacing(8);
    logoRow->addWidget(upload_);
    logoRow->addWidget(removeLogo_);
    logoRow->addStretch(1);

    body()->addWidget(
        pairedFields(labeledField(prefixLabel_, prefix_), labeledField(logoLabel_, logoUrl_), pairedWidth));
    body()->addWidget(logoButtons);
    body()->addWidget(labeledField(termsLabel_, terms_));
    body()->addWidget(labeledField(commentsLabel_, comments_));
    body()->addWidget(trailingRow(save_));

    // textChanged, unlike textEdited, also fires for setText() and clear(). The Remove button thus
    // follows the field after loading, uploading and removing as well as after typing.
    connect(logoUrl_, &QLineEdit::textChanged, this, [this] { redraw(); });
    // Removing just empties the field; the stored logo address changes with the next save.
    connect(removeLogo_, &QPushButton::clicked, this, [this] { logoUrl_->clear(); });
    connect(upload_, &QPushButton::clicked, this, &InvoiceConfigTab::uploadLogo);
    connect(uploading_, &BusyState::changed, this, [this] { redraw(); });
    connect(save_, &QPushButton::clicked, this, [this] {
        // The change starts from the store values last loaded, not those first shown, and gets the
        // invoice part from the fields. The empty fallback covers a missing value, though the
        // button stays disabled until one has loaded.
        StoreConfigChange change = StoreConfigChange::storeValuesOf(loaded().value_or(StoreConfig {}));
        change.invoice = InvoiceFields {
            .prefix = textOf(prefix_),
            .logoUrl = textOf(logoUrl_),
            .paymentTerms = textOf(terms_),
            .comments = textOf(comments_),
        };
        save(change, t("settings.invoice.saved", "Invoice config saved."));
    });
    retranslate();
    follow();
}

void InvoiceConfigTab::retranslate()
{
    prefixLabel_->setText(t("settings.invoice.prefix", "Invoice prefix"));
    logoLabel_->setText(t("settings.invoice.logo_url", "Store logo URL"));
    termsLabel_->setText(t("settings.invoice.payment_terms", "Payment terms"));
    terms_->setPlaceholderText(t("settings.invoice.payment_terms_hint", "Payment due on receipt."));
    commentsLabel_->setText(t("settings.invoice.comments", "Invoice comments"));
    comments_->setPlaceholderText(t("settings.invoice.comments_hint", "Thank you for your order."));
    upload_->setLabels(t("settings.invoice.upload_logo", "Upload logo"), t("common.uploading", "Uploading"));
    removeLogo_->setText(t("settings.invoice.remove_logo", "Remove logo"));
    save_->setLabels(
        t("settings.invoice.save_config", "Save invoice config"), t("common.saving_short", "Saving"));
    if (error_->isVisible()) {
        showFailure();
    }
}

void InvoiceConfigTab::fill(const StoreConfig& config)
{
    prefix_->setText(config.invoicePrefix.value_or(QString()));
    logoUrl_->setText(config.invoiceLogoUrl.value_or(QString()));
    setText(terms_, config.invoicePaymentTerms);
    setText(comments_, config.invoiceComments);
}

QString InvoiceConfigTab::failedText() const
{
    return t("settings.invoice.load_failed", "The invoice settings could not be loaded.");
}

void InvoiceConfigTab::redraw()
{
    const bool uploading = uploading_->isBusy();
    save_->setSaving(saving()->isBusy());
    save_->setEnabled(hasLoaded() && !saving()->isBusy());
    upload_->setSaving(uploading);
    upload_->setEnabled(hasLoaded() && !uploading);
    // An address of nothing but spaces counts as none, so there is nothing to remove.
    removeLogo_->setVisible(!logoUrl_->text().trimmed().isEmpty());
    removeLogo_->setEnabled(!uploading);
}

// Runs the upload as a coroutine that takes all it needs as parameters. These are kept in the
// coroutine's frame, whereas captures would live in the lambda object, which is gone once the
// statement ends. The tab is passed as a QPointer, because it may be closed while the user answers
// a dialog. The result goes into the address field and is stored by a later save.
void InvoiceConfigTab::uploadLogo()
{
    // Asks for the gallery, lets the user pick an image and uploads it; none
    // when access was refused, nothing was picked or the answer names no address.
    auto uploading =
        [](ProviderContainer& container, QPointer<QWidget> context, Dialogs& dialogs,
            FileRequest request) -> QCoro::Task<std::optional<QString>> {
        auto asking = container.read(mediaPermissionServiceProvider)
                          ->ensureImageSourcePermission(context, ImageSource::gallery);
        // The tab may have been destroyed during the permission request. The QPointer is then
        // null, and no file dialog is opened for it.
        if (!co_await std::move(asking) || !context) {
            co_return std::nullopt;
        }
        auto picking = dialogs.pickFile(context, std::move(request));
        const std::optional<QString> path = co_await std::move(picking);
        // Cancelling is not a failure: the coroutine ends normally without an address, and the
        // success handler below then does nothing.
        if (!path) {
            co_return std::nullopt;
        }
        // A phone photo is over the service's limit: what goes up is a copy
        // scaled to at most 1400 pixels a side and re-encoded.
        const QTemporaryDir scratch;
        // The copy lives in a temporary directory that is deleted with `scratch`. As a local of
        // the coroutine it lasts until the upload has been awaited; returning the upload task
        // unawaited would remove the file too early.
        const QString logo = scratch.filePath(QStringLiteral("invoice_logo.jpg"));
        auto scaling = picture_files::writeCopy(*path, logo, { .maxSide = 1400, .quality = 86 });
        co_await std::move(scaling);
        auto sending = settings_saves::uploadInvoiceLogo(container, logo);
        co_return co_await std::move(sending);
    }(container(), this, dialogs(),
                                     FileRequest { .title = t("settings.invoice.upload_logo", "Upload logo"),
                                         .nameFilters = { QStringLiteral("Images (*.png *.jpg *.jpeg)") } });
    uploading_->run(
        std::move(uploading),
        [this](const std::optional<QString>& url) {
            // Setting the text also triggers redraw(), which brings up the Remove button. Since
            // fill() runs once, a later configuration value does not replace the new address.
            if (url) {
                logoUrl_->setText(*url);
                AppFeedback().showSnackBar(
                    FeedbackKind::info, t("settings.invoice.logo_uploaded", "Invoice logo uploaded."));
            }
        },
        [this](std::exception_ptr error) {
            logFailure("Uploading the invoice logo", QtDebugMsg)(error);
            // The service's refusal has been shown by the client; a picture that cannot go is told here.
            try {
                // The type held by an exception_ptr can be found out only by rethrowing it. A
                // picture problem gets a warning; any other type is swallowed here, having been
                // logged above.
                std::rethrow_exception(error);
            } catch (const PictureFileError&) {
                AppFeedback().showWarning(pictureProblemText(texts(), error));
            } catch (...) { }
        });
}

UpiSettingsTab::UpiSettingsTab(ShellServices& shell, QWidget* parent)
    : AppScreen(shell, parent)
    , error_(new SettingsInlineError)
    , upiIdLabel_(fieldLabel())
    , payeeLabel_(fieldLabel())
    , upiId_(lineField("storeUpiId", QStringLiteral("store@upi")))
    , payeeName_(lineField("storeUpiPayee", QStringLiteral("Dovrenta")))
    , save_(new BusyButton(AppIcon::save))
{
    save_->setObjectName(QStringLiteral("upiSave"));
    error_->hide();
    body()->setSpacing(14);
    body()->addWidget(error_);
    body()->addWidget(labeledField(upiIdLabel_, upiId_));
    body()->addWidget(labeledField(payeeLabel_, payeeName_));
    body()->addWidget(trailingRow(save_));
    // The settings as the service holds them: the stand-in that payments use
    // offline would look like a store without a UPI id, and a save would wipe it.
    bind(servicePaymentSettingsProvider, [this](const AsyncValue<PaymentSettings>& settings) {
        const PaymentSettings* value = settings.valueOrNull();
        // The first settled value fills the fields and later ones are ignored, so a refresh does
        // not overwrite what is being typed.
        if (value && !settings.isLoading() && !filled_) {
            filled_ = true;
            upiId_->setText(value->storeUpiId.value_or(QString()));
            payeeName_->setText(value->storeUpiPayeeName.value_or(QString()));
        }
        // Once the fields are filled, a failed refresh shows no error, as the values on screen can
        // still be edited and saved.
        error_->setVisible(!filled_ && settings.hasError() && !settings.isLoading());
        redraw();
    });
    connect(this, &AppScreen::busyChanged, this, &UpiSettingsTab::redraw);
    connect(save_, &QPushButton::clicked, this, [this] {
        // Both fields are read at the click, and runBusy() drives the busy state that redraw()
        // turns into the disabled button.
        runBusy(
            settings_saves::saveStoreUpi(container(), textOf(upiId_), textOf(payeeName_)),
            [this] {
                AppFeedback().showSnackBar(FeedbackKind::info, t("settings.upi.saved", "Store UPI saved."));
            },
            logFailure("Saving the store UPI", QtDebugMsg));
    });
    retranslate();
}

void UpiSettingsTab::retranslate()
{
    // The message names no cause, so it can be set again at any time, even while the box is
    // hidden. Visibility is decided by the provider's handler in the constructor.
    error_->showMessage(t("settings.upi.unavailable", "The store's UPI settings could not be loaded."),
        t("common.retry", "Retry"), [this] { container().invalidate(servicePaymentSettingsProvider); });
    upiIdLabel_->setText(t("settings.upi.store_id", "Store UPI ID"));
    payeeLabel_->setText(t("settings.upi.payee_name", "Payee Name"));
    save_->setLabels(t("settings.upi.save", "Save UPI"), t("common.saving_short", "Saving"));
}

void UpiSettingsTab::redraw()
{
    save_->setSaving(isBusy());
    // Until the settings have loaded a save would overwrite them with blanks.
    save_->setEnabled(filled_ && !isBusy());
    // The fields are locked until filled, because text typed earlier would be replaced by the
    // first value. They stay open during a save.
    upiId_->setEnabled(filled_);
    payeeName_->setEnabled(filled_);
}

} // namespace dovrenta

#include "moc_store_config_tabs.cpp"

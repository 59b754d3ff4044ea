/*
 * Lets the signed-in user edit a name and phone number and, separately, a personal UPI account.
 * Each half keeps the values it started from, and its save button is enabled only while the
 * trimmed fields differ from them and no save of that half is running. Saving goes through the
 * coroutines at the top, which call a repository and then publish the changed user to the auth
 * controller. The UPI fields are filled twice: from the user at once, then from the payment
 * settings when they first have a value.
 */
#include "features/profile/presentation/profile_edit_screen.h"

#include "core/api/app_api_exception.h"
#include "core/feedback/app_feedback.h"
#include "core/utils/form_validators.h"
#include "features/auth/application/auth_controller.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/profile/data/profile_repository.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/form_rows.h"
#include "shared/widgets/section_header.h"
#include "shared/widgets/shell_services.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// Rethrowing is the way to sort a stored exception by type. `error` must hold one, since
// rethrowing a null pointer is undefined.
void logUnlessShown(const char* what, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppApiException&) {
        // The HTTP client has shown a failed request already.
    } catch (...) {
        qWarning().noquote() << what << "failed:" << describeException(error);
    }
}

// Saves the name and the number, and publishes the user the service answers with.
QCoro::Task<AppUser> saveProfileChanges(ProviderContainer& container, QString name, QString mobile)
{
    // The container is held by reference across the awaits and must outlive the task; the two
    // texts are the task's own copies. If the update throws, nothing is published and the
    // signed-in user stays as it was.
    const auto repository = container.read(profileRepositoryProvider);
    auto updating = repository->updateProfile(name, mobile);
    const AppUser saved = co_await std::move(updating);
    auto publishing = container.read(authControllerProvider.notifier()).updateLocalUser(saved);
    co_await std::move(publishing);
    co_return saved;
}

// Saves the personal UPI account with the payment settings, and into the
// signed-in user; the payment settings load again.
QCoro::Task<> saveUpiChanges(
    ProviderContainer& container, std::optional<QString> upiId, std::optional<QString> payeeName)
{
    const auto repository = container.read(paymentSettingsRepositoryProvider);
    auto updating = repository->updateMine(upiId, payeeName);
    co_await std::move(updating);
    // The user is read after the await, so changes published meanwhile are kept and only the two
    // UPI fields are replaced. If nobody is signed in by then, this step is skipped.
    if (std::optional<AppUser> user = container.read(authControllerProvider)) {
        user->upiId = upiId;
        user->upiPayeeName = payeeName;
        auto publishing = container.read(authControllerProvider.notifier()).updateLocalUser(*user);
        co_await std::move(publishing);
    }
    // This comes last so that the settings are loaded again only after the service has accepted
    // the new account.
    container.invalidate(paymentSettingsProvider);
}

} // namespace

ProfileEditScreen::ProfileEditScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry, { .title = QStringLiteral("Edit Profile"), .showBack = true }, parent)
    , savingProfile_(new BusyState(this))
    , savingUpi_(new BusyState(this))
{
    // The form comes first because the column below takes in the widgets and headers it creates.
    buildForm();
    QVBoxLayout* column = body();
    column->setSpacing(16);
    column->addWidget(basicDetails_);
    column->addWidget(labeledField(nameLabel_, name_));
    column->addSpacing(8);
    column->addWidget(phoneNumber_);
    column->addWidget(labeledField(mobileLabel_, mobile_, mobileHelper_));
    column->addWidget(verifyPhone_);
    column->addWidget(trailingRow(saveProfile_));
    column->addSpacing(8);
    column->addWidget(personalUpi_);
    column->addWidget(labeledField(upiIdLabel_, upiId_));
    column->addWidget(labeledField(payeeNameLabel_, payeeName_));
    column->addWidget(trailingRow(saveUpi_));

    // Start: the user's profile and own UPI account, then the payment
    // settings' account once they have loaded.
    const std::optional<AppUser> user = scope().read(authControllerProvider);
    applyProfile(user);
    applyUpi(user ? user->upiId : std::nullopt, user ? user->upiPayeeName : std::nullopt);
    // Both saves publish the same user again, which leaves the fields alone here because the id is
    // unchanged. Signing out also keeps the fields as they are; in each case only the buttons are
    // updated.
    scope().listen(authControllerProvider,
        [this](const std::optional<AppUser>& previous, const std::optional<AppUser>& next) {
            // Another user signed in: show theirs, unless the profile has edits.
            if (next && (!previous || previous->id != next->id) && !profileHasChanges()) {
                applyProfile(next);
            }
            redraw();
        });
    // This follows applyUpi() so that the account from the settings is the one that stays.
    bind(paymentSettingsProvider,
        [this](const AsyncValue<PaymentSettings>& settings) { takePaymentSettings(settings); });
    for (QLineEdit* field : { name_, mobile_, upiId_, payeeName_ }) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!applying_) {
                redraw();
            }
        });
    }
    // The end of a save changes no field by itself, so the busy states must trigger the redraw
    // too.
    for (BusyState* saving : { savingProfile_, savingUpi_ }) {
        connect(saving, &BusyState::changed, this, &ProfileEditScreen::redraw);
    }
    connect(saveProfile_, &QPushButton::clicked, this, &ProfileEditScreen::saveProfile);
    connect(saveUpi_, &QPushButton::clicked, this, &ProfileEditScreen::saveUpi);
    redraw();
}

void ProfileEditScreen::buildForm()
{
    nameLabel_ = fieldLabel();
    mobileLabel_ = fieldLabel();
    mobileHelper_ = new QLabel;
    mobileHelper_->setTextFormat(Qt::PlainText);
    upiIdLabel_ = fieldLabel();
    payeeNameLabel_ = fieldLabel();

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("profileName"));
    mobile_ = new QLineEdit;
    mobile_->setObjectName(QStringLiteral("profileMobile"));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    upiId_ = new QLineEdit;
    upiId_->setObjectName(QStringLiteral("profileUpiId"));
    upiId_->setPlaceholderText(QStringLiteral("name@upi"));
    payeeName_ = new QLineEdit;
    payeeName_->setObjectName(QStringLiteral("profilePayeeName"));

    verifyPhone_ = new QPushButton;
    setButtonStyle(verifyPhone_, ButtonStyle::outlined);
    verifyPhone_->setIcon(AppIcons::icon(AppIcon::message, &ThemeColors::onSurfaceVariant));
    // Verifying a change of number is not offered.
    verifyPhone_->setEnabled(false);

    saveProfile_ = new BusyButton(AppIcon::save);
    saveProfile_->setObjectName(QStringLiteral("profileSave"));
    saveUpi_ = new BusyButton(AppIcon::save);
    saveUpi_->setObjectName(QStringLiteral("profileSaveUpi"));
    // This runs last because it writes to the labels and buttons made above. It also creates the
    // three section headers.
    retranslate();
}

void ProfileEditScreen::retranslate()
{
    // The `this->` is needed because the local variable hides the method of the same name. The
    // input fields are not touched below, so a change of language keeps unsaved edits.
    const AppTranslations texts = this->texts();
    // Section headers take their texts when made: new ones replace the old.
    const auto replaceHeader
        = [&texts](SectionHeader*& header, const QString& title, const QString& subtitle) {
              auto* fresh = new SectionHeader(texts, title, subtitle);
              // On the first run there is no header to replace, so the new one is only stored and
              // the constructor places it. Later runs put the new header in the old one's position
              // in the layout.
              if (QWidget* parent = header ? header->parentWidget() : nullptr; parent && parent->layout()) {
                  // replaceWidget() hands back the layout item of the old widget, which the caller
                  // then owns; the old header itself is deleted separately.
                  delete parent->layout()->replaceWidget(header, fresh);
              }
              delete header;
              header = fresh;
          };
    replaceHeader(basicDetails_, texts.t("profile.basic_details", "Basic Details"),
        texts.t("profile.basic_details.subtitle", "Profile information visible in the app"));
    replaceHeader(phoneNumber_, texts.t("profile.phone_number", "Phone Number"),
        texts.t("profile.phone_number.subtitle",
            "Changing phone number will require OTP verification for both numbers later."));
    replaceHeader(personalUpi_, texts.t("profile.personal_upi", "Personal UPI"),
        texts.t("profile.personal_upi.subtitle", "Used when customers pay to your account"));

    nameLabel_->setText(texts.t("field.name", "Name"));
    mobileLabel_->setText(texts.t("profile.phone_number", "Phone Number"));
    mobileHelper_->setText(
        texts.t("profile.phone_number.helper", "Later flow: verify current OTP, then verify new OTP."));
    upiIdLabel_->setText(texts.t("field.upi_id", "UPI ID"));
    payeeNameLabel_->setText(texts.t("field.payee_name", "Payee Name"));
    verifyPhone_->setText(texts.t("profile.verify_phone_change", "Verify Phone Change with OTP"));
    const QString saving = texts.t("common.saving", "Saving");
    saveProfile_->setLabels(texts.t("profile.save_profile", "Save Profile"), saving);
    saveUpi_->setLabels(texts.t("profile.save_upi", "Save UPI"), saving);
}

bool ProfileEditScreen::profileHasChanges() const
{
    // Spaces around the text are no edit: with "Asha" as the starting name, "Asha " leaves the
    // button disabled, while "Asha K" enables it.
    return name_->text().trimmed() != initialName_ || mobile_->text().trimmed() != initialMobile_;
}

bool ProfileEditScreen::upiHasChanges() const
{
    return upiId_->text().trimmed() != initialUpiId_ || payeeName_->text().trimmed() != initialPayeeName_;
}

void ProfileEditScreen::applyProfile(const std::optional<AppUser>& user)
{
    // setText() emits textChanged at once, so without this flag a redraw would run after the name
    // is replaced but before the number is. Callers redraw themselves once both are in place.
    applying_ = true;
    initialName_ = user ? user->name : QString();
    initialMobile_ = user ? user->mobileNumber : QString();
    name_->setText(initialName_);
    mobile_->setText(initialMobile_);
    applying_ = false;
}

void ProfileEditScreen::applyUpi(const std::optional<QString>& upiId, const std::optional<QString>& payeeName)
{
    applying_ = true;
    // Trimming the starting values matches the trimmed comparison in upiHasChanges(): " asha@upi "
    // is stored and shown as "asha@upi" and does not count as an edit. A missing account becomes
    // empty text.
    initialUpiId_ = upiId.value_or(QString()).trimmed();
    initialPayeeName_ = payeeName.value_or(QString()).trimmed();
    upiId_->setText(initialUpiId_);
    payeeName_->setText(initialPayeeName_);
    applying_ = false;
}

void ProfileEditScreen::takePaymentSettings(const AsyncValue<PaymentSettings>& settings)
{
    // A state without a value, such as loading, leaves the flag unset, so a later value is still
    // taken.
    if (upiTakenFromSettings_ || !settings.hasValue()) {
        return;
    }
    const std::optional<AppUser> user = scope().read(authControllerProvider);
    const PaymentSettings& value = settings.value();
    // The two fields fall back independently: settings with a UPI ID but no payee name give the ID
    // from the settings and the name from the signed-in user.
    applyUpi(value.personalUpiId ? value.personalUpiId : (user ? user->upiId : std::nullopt),
        value.personalUpiPayeeName ? value.personalUpiPayeeName : (user ? user->upiPayeeName : std::nullopt));
    // From here on later loads are ignored, including the one saveUpiChanges() causes, so they
    // cannot overwrite what is being typed.
    upiTakenFromSettings_ = true;
    redraw();
}

void ProfileEditScreen::redraw()
{
    // Both buttons are derived afresh from the busy states and the fields, so this can be called
    // at any time after buildForm(). A changed name enables its button when idle and leaves it
    // disabled during a save.
    saveProfile_->setSaving(savingProfile_->isBusy());
    saveProfile_->setEnabled(!savingProfile_->isBusy() && profileHasChanges());
    saveUpi_->setSaving(savingUpi_->isBusy());
    saveUpi_->setEnabled(!savingUpi_->isBusy() && upiHasChanges());
}

void ProfileEditScreen::saveProfile()
{
    if (!scope().read(authControllerProvider)) {
        return;
    }
    // The trimmed texts are taken at the click. On success the service's answer becomes the new
    // starting point, which disables the button again; on failure the fields keep the edits for
    // another try.
    savingProfile_->run(
        saveProfileChanges(container(), name_->text().trimmed(), mobile_->text().trimmed()),
        [this](const AppUser& saved) {
            applyProfile(saved);
            redraw();
            AppFeedback().showSnackBar(FeedbackKind::info, t("profile.saved", "Profile saved."));
        },
        [](std::exception_ptr error) { logUnlessShown("Saving the profile", error); });
}

void ProfileEditScreen::saveUpi()
{
    // The task yields no value, so the success callback takes no argument, unlike the one in
    // saveProfile(). This half has its own busy state and can be saved while the profile is still
    // saving.
    savingUpi_->run(
        saveUpiChanges(container(), FormValidators::optionalText(upiId_->text()),
            FormValidators::optionalText(payeeName_->text())),
        [this] {
            applyUpi(upiId_->text(), payeeName_->text());
            redraw();
            AppFeedback().showSnackBar(
                FeedbackKind::info, t("profile.personal_upi.saved", "Personal UPI saved."));
        },
        [](std::exception_ptr error) { logUnlessShown("Saving the personal UPI", error); });
}

} // namespace dovrenta

#include "moc_profile_edit_screen.cpp"

/*
 * Builds the form that adds or edits a menu category and sends its content to the catalogue
 * repository. The route decides the mode: with a category id the screen binds to the stored
 * category and fill() copies it into the fields, without one the fields start blank. save() checks
 * the name, builds a draft and runs the repository call as a busy task, during which redraw()
 * disables the button. Success leads to the catalogue, while a failure leaves the user on the
 * form.
 */
#include "features/catalogue/presentation/catalogue_category_form_screen.h"

#include "core/api/app_api_exception.h"
#include "core/feedback/app_feedback.h"
#include "core/utils/form_validators.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/shell_services.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

// The route name decides the mode, not the presence of the parameter: on any route but the edit
// one the result is empty, and the draft then carries no id.
std::optional<QString> categoryIdOf(const RouteEntry& entry)
{
    const QString id = entry.pathParameters.value(QStringLiteral("categoryId"));
    return entry.routeName() == RouteNames::catalogueCategoryEdit ? std::optional(id) : std::nullopt;
}

// The label starts without text; retranslate() supplies it. The buddy link lets a mnemonic in the
// label move the focus to its field.
QLabel* fieldLabel(QWidget* buddy)
{
    auto* label = new QLabel;
    setTextStyle(label, TextStyle::labelLarge);
    label->setBuddy(buddy);
    return label;
}

} // namespace

CatalogueCategoryFormScreen::CatalogueCategoryFormScreen(
    ShellServices& shell, const RouteEntry& entry, QWidget* parent)
    : AppScreen(shell, entry,
        { .title = categoryIdOf(entry) ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"),
            .showBack = true },
        parent)
    , categoryId_(categoryIdOf(entry))
    , name_(new QLineEdit)
    , description_(new QPlainTextEdit)
    , image_(new QLineEdit)
    , active_(new QCheckBox)
    , save_(new QPushButton)
{
    name_->setObjectName(QStringLiteral("categoryName"));
    description_->setObjectName(QStringLiteral("categoryDescription"));
    // A plain text edit would otherwise insert a tab character and hold the keyboard focus.
    description_->setTabChangesFocus(true);
    // The height follows the font, between two and four lines plus 16 pixels: a line spacing of 20
    // gives 56 to 96.
    const int line = description_->fontMetrics().lineSpacing();
    description_->setMinimumHeight(2 * line + 16);
    description_->setMaximumHeight(4 * line + 16);
    image_->setObjectName(QStringLiteral("categoryImage"));
    image_->addAction(
        AppIcons::icon(AppIcon::image, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    image_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    active_->setObjectName(QStringLiteral("categoryActive"));
    // A new category starts active; in edit mode fill() replaces this with the stored flag.
    active_->setChecked(true);
    save_->setObjectName(QStringLiteral("categorySave"));
    setButtonStyle(save_, ButtonStyle::filled);
    nameLabel_ = fieldLabel(name_);
    descriptionLabel_ = fieldLabel(description_);
    imageLabel_ = fieldLabel(image_);

    QVBoxLayout* column = body();
    column->setSpacing(8);
    for (const auto& [label, field] : { std::pair<QLabel*, QWidget*> { nameLabel_, name_ },
             { descriptionLabel_, description_ }, { imageLabel_, image_ } }) {
        column->addWidget(label);
        column->addWidget(field);
        column->addSpacing(8);
    }
    column->addWidget(active_);
    column->addSpacing(12);
    column->addWidget(save_);
    column->addStretch(1);
    setTabOrder(name_, description_);
    setTabOrder(description_, image_);
    setTabOrder(image_, active_);
    setTabOrder(active_, save_);

    // Enter in the name moves on to the description, while Enter in the image field submits. The
    // click goes through the button, so a disabled button during a save ignores it.
    connect(name_, &QLineEdit::returnPressed, description_, qOverload<>(&QWidget::setFocus));
    connect(image_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    connect(save_, &QPushButton::clicked, this, &CatalogueCategoryFormScreen::save);
    connect(this, &AppScreen::busyChanged, this, &CatalogueCategoryFormScreen::redraw);
    if (categoryId_) {
        bind(catalogCategoryProvider(*categoryId_),
            [this](const AsyncValue<std::optional<CatalogCategory>>& stored) {
                if (stored.hasValue()) {
                    fill(stored.value());
                }
            });
    }
    // Runs after all widgets exist, because it writes to the labels, the check box and, through
    // redraw(), the button.
    retranslate();
    name_->setFocus();
}

void CatalogueCategoryFormScreen::retranslate()
{
    const AppTranslations texts = this->texts();
    nameLabel_->setText(texts.t("catalogue.category.name", "Category name"));
    descriptionLabel_->setText(texts.t("common.description", "Description"));
    imageLabel_->setText(texts.t("media.image_url_or_path", "Image URL or path"));
    active_->setText(texts.t("common.active", "Active"));
    redraw();
}

// Takes the first category that is present and ignores later ones, so a provider update cannot
// overwrite what the user has typed. An empty value does not set filled_, which leaves the form
// open for a category that arrives later.
void CatalogueCategoryFormScreen::fill(const std::optional<CatalogCategory>& category)
{
    if (filled_ || !category) {
        return;
    }
    filled_ = true;
    name_->setText(category->name);
    description_->setPlainText(category->description.value_or(QString()));
    image_->setText(category->imageUrl.value_or(QString()));
    active_->setChecked(category->isActive);
}

// Called on a language change and on every busyChanged, so the button's text and state stay in
// step with both.
void CatalogueCategoryFormScreen::redraw()
{
    save_->setEnabled(!isBusy());
    save_->setText(
        isBusy() ? t("common.saving", "Saving...") : t("catalogue.category.save", "Save Category"));
}

void CatalogueCategoryFormScreen::save()
{
    const QString label = t("catalogue.category.name", "Category name");
    // Checked before the draft is built: a missing name shows the warning, returns the focus to
    // the field and sends nothing.
    if (const std::optional<QString> problem = FormValidators::requiredText(name_->text(), label)) {
        AppFeedback().showWarning(*problem);
        name_->setFocus();
        return;
    }
    // The name is trimmed here, while the two optional texts go through emptyToNull. categoryId_
    // is empty for a new category.
    const CategoryDraft draft { categoryId_, name_->text().trimmed(),
        catalogue_widgets::emptyToNull(description_->toPlainText()),
        catalogue_widgets::emptyToNull(image_->text()), active_->isChecked() };
    // The callbacks run when the task ends; only the success one navigates away.
    runBusy(
        container().read(catalogueRepositoryProvider)->saveCategory(draft),
        [this](const CatalogCategory&) {
            AppFeedback().showInfo(t("catalogue.category.saved", "Category saved."));
            router().go(RouteNames::catalogue);
        },
        // The service's refusal has been shown by the client; the form keeps its input.
        logFailure("Saving the category", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_catalogue_category_form_screen.cpp"

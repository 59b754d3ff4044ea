/*
 * Lets the user name a category or subcategory, pick its kitchen and save it. The sheet works on
 * its own copy of the editor state: the widgets are filled from it once, each user edit is written
 * back at once, and save() sends whatever it holds then. The result leaves through the answer
 * callback, true after a successful save and false from the close button.
 */
#include "features/catalogue/presentation/routing_form_sheet.h"

#include "core/localization/app_translations.h"
#include "core/state/busy_state.h"
#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/catalogue/presentation/catalogue_widgets.h"
#include "shared/theme/theme_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

// The parameters are moved into the members, so the body must read editor_ and not `editor`.
// Members are initialised in the order the header declares them, which is why name_ can use
// editor_.name and save_ can use saveText_.
RoutingFormSheet::RoutingFormSheet(const AppTranslations& texts, RoutingEditorState editor,
    std::shared_ptr<CatalogueSettingsRepository> repository, SheetAnswer<bool> answer, QWidget* parent)
    : QWidget(parent)
    , editor_(std::move(editor))
    , repository_(std::move(repository))
    , answer_(std::move(answer))
    , saving_(new BusyState(this))
    , saveText_(texts.t("common.save", "Save"))
    , savingText_(texts.t("common.saving", "Saving..."))
    , name_(new QLineEdit(editor_.name))
    , kitchen_(new QComboBox)
    , save_(new QPushButton(saveText_))
{
    setObjectName(QStringLiteral("routingFormSheet"));
    QPushButton* close = nullptr;
    // Fills in both title_ and `close`, which are used from here on, so it must come before the
    // titles, the tab order and the connections.
    QHBoxLayout* header = catalogue_widgets::sheetHeader(title_, close, texts.t("common.close", "Close"));
    if (editor_.isSubcategory()) {
        title_->setText(editor_.isNew() ? texts.t("settings.routing.add_subcategory", "Add subcategory")
                                        : texts.t("settings.routing.edit_subcategory", "Edit subcategory"));
    } else {
        title_->setText(editor_.isNew() ? texts.t("settings.routing.add_category", "Add category")
                                        : texts.t("settings.routing.edit_category", "Edit category"));
    }
    name_->setObjectName(QStringLiteral("routingName"));
    kitchen_->setObjectName(QStringLiteral("routingKitchen"));
    // Entries are added in the order of choices(), because choose() and chosenIndex() use the
    // combo box index as the position in that list.
    for (const RoutingKitchenChoice& choice : editor_.choices()) {
        kitchen_->addItem(choice.label);
    }
    // An id no kitchen has shows no entry and is saved as it is.
    kitchen_->setPlaceholderText(texts.t("settings.routing.kitchen_not_assigned", "Kitchen not assigned"));
    // Must follow the entries, since an index is only accepted once its entry exists. An index of
    // -1 selects nothing and shows the placeholder.
    kitchen_->setCurrentIndex(editor_.chosenIndex());
    save_->setObjectName(QStringLiteral("routingSave"));
    setButtonStyle(save_, ButtonStyle::filled);
    QLabel* nameCaption = catalogue_widgets::fieldCaption(name_);
    nameCaption->setText(texts.t("settings.routing.name", "Name"));
    QLabel* kitchenCaption = catalogue_widgets::fieldCaption(kitchen_);
    kitchenCaption->setText(texts.t("settings.routing.kitchen", "Preparation kitchen"));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(nameCaption);
    column->addWidget(name_);
    column->addSpacing(4);
    column->addWidget(kitchenCaption);
    column->addWidget(kitchen_);
    column->addSpacing(8);
    column->addWidget(save_);
    column->addStretch(1);
    setTabOrder(name_, kitchen_);
    setTabOrder(kitchen_, save_);
    // The close button sits in the header but comes last in the tab order, so the keyboard reaches
    // the fields and Save first.
    setTabOrder(save_, close);

    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.name = text; });
    connect(name_, &QLineEdit::returnPressed, kitchen_, qOverload<>(&QWidget::setFocus));
    // activated fires only for the user's own choice, so an untouched kitchen stays as the editor
    // state had it.
    connect(kitchen_, &QComboBox::activated, this, [this](int index) { editor_.choose(index); });
    connect(save_, &QPushButton::clicked, this, &RoutingFormSheet::save);
    connect(close, &QPushButton::clicked, this, [this] { answer_(false); });
    // Disabling Save while the request runs keeps a second click from sending it twice; the same
    // handler brings back the button and its text when the run ends.
    connect(saving_, &BusyState::changed, this, [this](bool busy) {
        save_->setEnabled(!busy);
        save_->setText(busy ? savingText_ : saveText_);
    });
}

void RoutingFormSheet::save()
{
    saving_->run(
        editor_.save(repository_), [this] { answer_(true); },
        // The client has shown why; the sheet keeps its input.
        logFailure("Saving the category routing", QtDebugMsg));
}

} // namespace dovrenta

#include "moc_routing_form_sheet.cpp"

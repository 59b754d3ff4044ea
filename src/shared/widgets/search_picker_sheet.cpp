/*
 * Lays out a search field over a stack of three pages: the rows at index 0, the empty card at 1
 * and a progress ring at 2. Typing only emits searchChanged; whoever listens works out the rows
 * and hands them to setRows, which turns to page 0 or 1. showLoading turns to page 2, and the next
 * setRows call leaves it again. A pick in the list and Enter in the field both go out through the
 * picked signal with a row index.
 */
#include "shared/widgets/search_picker_sheet.h"

#include "core/localization/app_translations.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/progress_spinner.h"
#include "shared/widgets/sheet_parts.h"
#include "shared/widgets/surface_card.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dovrenta {

SearchPickerSheet::SearchPickerSheet(
    const AppTranslations& texts, const QString& title, const QString& searchLabel, QWidget* parent)
    : QWidget(parent)
    , header_(new SheetHeader(texts, title))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);
    column->addWidget(header_);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("pickerSearch"));
    search_->setPlaceholderText(searchLabel);
    search_->setAccessibleName(searchLabel);
    ModalBottomSheet::setNoTypedInput(search_);
    search_->addAction(
        AppIcons::icon(AppIcon::search, &ThemeColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(
        AppIcons::icon(AppIcon::close, &ThemeColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    clear->setToolTip(plainToolTip(texts.t("search.clear", "Clear search")));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, &SearchPickerSheet::clearSearch);
    // textChanged also fires for changes made in code, so clearSearch hides the clear action and
    // emits searchChanged with an empty text through this same path.
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        Q_EMIT searchChanged(text);
    });
    // Enter in the search picks the only row it leaves.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (list_->rows().size() == 1 && list_->rows().constFirst().enabled) {
            Q_EMIT picked(0);
        }
    });
    column->addWidget(search_);
    above_ = new QVBoxLayout;
    above_->setSpacing(10);
    column->addLayout(above_);

    body_ = new QStackedWidget;
    list_ = new PickerList;
    list_->setObjectName(QStringLiteral("pickerRows"));
    connect(list_, &PickerList::picked, this, &SearchPickerSheet::picked);
    auto* card = new SurfaceCard;
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    empty_->setWordWrap(true);
    setTextStyle(empty_, TextStyle::bodyMedium, TextTone::variant);
    card->contentLayout()->addWidget(empty_);
    emptyActions_ = new QVBoxLayout;
    card->contentLayout()->addLayout(emptyActions_);
    auto* emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(card);
    emptyColumn->addStretch(1);
    // The order of these three addWidget calls fixes the page numbers that setRows and showLoading
    // use: list 0, empty card 1, loading 2.
    body_->addWidget(list_);
    body_->addWidget(emptyPage);
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressSpinner(32), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    body_->addWidget(loading);
    column->addWidget(body_, 1);
    // Qt links the tab order only for widgets of one window, so this comes after the layout has
    // taken in both.
    setTabOrder(search_, list_);
}

void SearchPickerSheet::setEmptyText(const QString& text)
{
    empty_->setText(text);
}

void SearchPickerSheet::setRows(QList<PickerRow> rows)
{
    // The page is chosen before the move on the next line, because a moved-from list no longer
    // tells whether there were rows.
    body_->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    list_->setRows(std::move(rows));
}

void SearchPickerSheet::showLoading()
{
    body_->setCurrentIndex(2);
}

QString SearchPickerSheet::searchText() const
{
    return search_->text();
}

void SearchPickerSheet::clearSearch()
{
    search_->clear();
}

} // namespace dovrenta

#include "moc_search_picker_sheet.cpp"

#include "features/pos/presentation/table_picker_sheets.h"

#include "core/localization/app_localization_providers.h"
#include "features/pos/presentation/pos_picker_texts.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/sheet_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr qint64 seatChoices[] = { 0, 2, 4, 6, 8, 10 };
// Widths from which the selectors stand side by side and the tiles in two columns.
constexpr int selectorsInRowWidth = 620;
constexpr int twoColumnWidth = 680;

} // namespace

AreaPickerSheet::AreaPickerSheet(const AppTranslations& texts, QList<DiningArea> areas,
    std::optional<QString> currentAreaId, std::function<void(DiningArea)> answer, QWidget* parent)
    : SearchPickerSheet(
        texts, texts.t("pos.area.select", "Select Area"), texts.t("pos.area.search", "Search areas"), parent)
    , texts_(texts)
    , areas_(std::move(areas))
    , currentAreaId_(std::move(currentAreaId))
{
    setObjectName(QStringLiteral("areaPickerSheet"));
    setEmptyText(texts.t("pos.area.empty", "No areas found."));
    connect(this, &SearchPickerSheet::searchChanged, this, &AreaPickerSheet::refresh);
    connect(this, &SearchPickerSheet::picked, this,
        [this, answer = std::move(answer)](int row) { answer(shown_.at(row)); });
    refresh();
}

void AreaPickerSheet::refresh()
{
    shown_ = searchPosAreas(areas_, searchText());
    QList<PickerRow> rows;
    for (const DiningArea& area : shown_) {
        rows.append({ .icon = AppIcon::dashboard,
            .title = area.name,
            .subtitle = posAreaSubtitle(texts_, area),
            .marked = currentAreaId_ == area.id });
    }
    setRows(std::move(rows));
}

QCoro::Task<std::optional<DiningArea>> AreaPickerSheet::pick(ProviderContainer& container,
    QPointer<QWidget> context, QList<DiningArea> areas, std::optional<QString> currentAreaId)
{
    const AppTranslations texts = translationsFromContext(container);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto showing = dialogs->sheet<DiningArea>(std::move(context),
        [&texts, &areas, &currentAreaId](SheetAnswer<DiningArea> answer) -> QWidget* {
            return new AreaPickerSheet(texts, areas, currentAreaId, std::move(answer));
        },
        { .heightFraction = 0.84, .fixedHeight = true });
    co_return co_await std::move(showing);
}

TablePickerSheet::TablePickerSheet(const AppTranslations& texts, PosTablePickerInput input,
    std::function<void(PosTableChoice)> answer, QWidget* parent)
    : SearchPickerSheet(texts, texts.t("pos.table.select", "Select Table"),
        texts.t("pos.table.search", "Search tables or areas"), parent)
    , texts_(texts)
    , input_(std::move(input))
    , areaId_(input_.initialAreaId)
{
    setObjectName(QStringLiteral("tablePickerSheet"));
    QList<DiningTable> tables;
    for (const DiningArea& area : input_.areas) {
        tables.append(area.tables);
    }
    entries_ = posTablePickerEntries(
        tables, input_.areas, input_.locks, input_.editedOrderTableId, input_.editedOrderTableId.has_value());
    setEmptyText(texts.t("pos.table.empty", "No tables match these filters."));

    auto* back = new QPushButton;
    back->setObjectName(QStringLiteral("tablePickerBack"));
    setButtonStyle(back, ButtonStyle::text);
    back->setIcon(AppIcons::icon(AppIcon::arrowBack, &ThemeColors::onSurfaceVariant));
    back->setToolTip(plainToolTip(texts.t("pos.table.back_to_areas", "Back to areas")));
    back->setAccessibleName(back->toolTip());
    connect(back, &QPushButton::clicked, this, [answer] { answer(PosTableChoice {}); });
    header()->leading()->addWidget(back);

    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    for (const PosTableStatusFilter filter : allPosTableStatusFilters) {
        auto* chip = new QPushButton;
        setButtonStyle(chip, ButtonStyle::chip);
        chip->setCheckable(true);
        chip->setIcon(AppIcons::icon(filter == PosTableStatusFilter::all
                ? AppIcon::dashboard
                : posTableStateIcon(posTableFilterState(filter)),
            &ThemeColors::onSurfaceVariant));
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            status_ = filter;
            refresh();
        });
        chips_.append({ filter, chip });
        flow->addWidget(chip);
    }
    aboveRows()->addWidget(chips);

    area_ = new QComboBox;
    area_->setObjectName(QStringLiteral("tablePickerArea"));
    area_->addItem(texts.t("common.all", "All areas"), QString());
    for (const DiningArea& area : input_.areas) {
        area_->addItem(area.name, area.id);
    }
    area_->setCurrentIndex(std::max(0, area_->findData(areaId_.value_or(QString()))));
    seats_ = new QComboBox;
    seats_->setObjectName(QStringLiteral("tablePickerSeats"));
    for (const qint64 seats : seatChoices) {
        seats_->addItem(
            seats == 0 ? texts.t("pos.table.seats_any", "Any") : QStringLiteral("%1+").arg(seats), seats);
    }
    sort_ = new QComboBox;
    sort_->setObjectName(QStringLiteral("tablePickerSort"));
    for (const PosTableSort sort : allPosTableSorts) {
        sort_->addItem(posTableSortLabel(texts, sort), int(sort));
    }
    selectors_ = new QWidget;
    auto* selectorRow = new QBoxLayout(QBoxLayout::LeftToRight, selectors_);
    selectorRow->setContentsMargins(0, 0, 0, 0);
    selectorRow->addWidget(captionedField(texts.t("pos.area", "Area"), area_), 1);
    selectorRow->addWidget(captionedField(texts.t("pos.table.minimum_seats", "Minimum seats"), seats_), 1);
    selectorRow->addWidget(captionedField(texts.t("common.sort", "Sort"), sort_), 1);
    aboveRows()->addWidget(selectors_);
    connect(area_, &QComboBox::currentIndexChanged, this, [this] {
        const QString id = area_->currentData().toString();
        areaId_ = id.isEmpty() ? std::nullopt : std::optional(id);
        refresh();
    });
    connect(seats_, &QComboBox::currentIndexChanged, this, &TablePickerSheet::refresh);
    connect(sort_, &QComboBox::currentIndexChanged, this, &TablePickerSheet::refresh);

    list()->setTwoColumnWidth(twoColumnWidth);
    connect(this, &SearchPickerSheet::searchChanged, this, &TablePickerSheet::refresh);
    connect(this, &SearchPickerSheet::picked, this,
        [this, answer = std::move(answer)](int row) { answer(PosTableChoice { shown_.at(row).table }); });
    QWidget::setTabOrder(searchField(), chips_.constFirst().second);
    QWidget::setTabOrder(chips_.constLast().second, area_);
    QWidget::setTabOrder(area_, seats_);
    QWidget::setTabOrder(seats_, sort_);
    QWidget::setTabOrder(sort_, list());
    refresh();
}

void TablePickerSheet::refresh()
{
    const qint64 minimumSeats = seats_->currentData().toLongLong();
    for (const auto& [filter, chip] : chips_) {
        const auto count = filterAndSortPosTables(entries_, areaId_, minimumSeats, filter).size();
        chip->setText(posTableFilterLabel(texts_, filter) + u' ' + QString::number(count));
        chip->setChecked(filter == status_);
    }
    shown_ = filterAndSortPosTables(entries_, areaId_, minimumSeats, status_,
        { .text = searchText(), .sort = PosTableSort(sort_->currentData().toInt()) });
    QList<PickerRow> rows;
    for (const PosTablePickerEntry& entry : shown_) {
        const QString state = entry.pickerState();
        const bool chosen = input_.currentTableId == entry.table.id;
        rows.append({ .icon = posTableStateIcon(state),
            .iconColor = posTableStateColor(this, state),
            .title = entry.table.name,
            .subtitle = posTableSummary(texts_, entry) + u'\n' + posTableReason(texts_, entry),
            .badge = posTableStateLabel(texts_, state),
            .badgeColor = posTableStateColor(this, state),
            .marked = chosen,
            .enabled = entry.isSelectable() });
    }
    const auto selectable = std::count_if(
        shown_.begin(), shown_.end(), [](const PosTablePickerEntry& entry) { return entry.isSelectable(); });
    header()->setSubtitle(texts_.t("pos.table.available_total", "{available} available - {total} total")
                              .replace(u"{available}"_qs, QString::number(selectable))
                              .replace(u"{total}"_qs, QString::number(shown_.size())));
    setRows(std::move(rows));
}

void TablePickerSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    static_cast<QBoxLayout*>(selectors_->layout())
        ->setDirection(width() >= selectorsInRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QCoro::Task<std::optional<PosTableChoice>> TablePickerSheet::pick(
    ProviderContainer& container, QPointer<QWidget> context, PosTablePickerInput input)
{
    const AppTranslations texts = translationsFromContext(container);
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto showing = dialogs->sheet<PosTableChoice>(std::move(context),
        [&texts, &input](SheetAnswer<PosTableChoice> answer) -> QWidget* {
            return new TablePickerSheet(texts, input, std::move(answer));
        },
        { .heightFraction = 0.92, .fixedHeight = true, .maxWidth = 960 });
    co_return co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_table_picker_sheets.cpp"

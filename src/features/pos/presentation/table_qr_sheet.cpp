#include "features/pos/presentation/table_qr_sheet.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "core/utils/detached.h"
#include "features/printing/application/qr_code.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_colors.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/dialogs.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dovrenta {

QrCodeView::QrCodeView(QString text, int side, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , side_(side)
{
    setFixedSize(side, side);
}

void QrCodeView::setText(const QString& text)
{
    text_ = text;
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintQrCode(painter, text_, QRectF(rect()));
}

namespace {

// The white card around the code, 14 px on each side.
QWidget* qrCard(const QString& link)
{
    constexpr int codeSide = 190;
    constexpr int margin = 14;
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("tableQrCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#tableQrCard { background: white; border-radius: 16px; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(new QrCodeView(link, codeSide));
    card->setFixedSize(codeSide + 2 * margin, codeSide + 2 * margin);
    return card;
}

QPushButton* actionButton(const QString& text, AppIcon icon, ButtonStyle style)
{
    auto* button = new QPushButton(text);
    setButtonStyle(button, style);
    button->setIcon(
        AppIcons::icon(icon, style == ButtonStyle::filled ? &ThemeColors::onPrimary : &ThemeColors::primary));
    return button;
}

} // namespace

TableQrSheet::TableQrSheet(ProviderContainer& container, std::optional<DiningArea> area, DiningTable table,
    TableLinkService links, QWidget* parent)
    : QWidget(parent)
    , link_(links.tableLauncherUrl(table.id))
{
    setObjectName(QStringLiteral("tableQrSheet"));
    const AppTranslations texts = translationsFromContext(container);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);

    auto* title = new QLabel(texts.t("table.qr.title", "Table QR"));
    setTextStyle(title, TextStyle::titleLarge);
    auto* subtitle = new QLabel;
    subtitle->setObjectName(QStringLiteral("tableQrNames"));
    subtitle->setWordWrap(true);
    setTextStyle(subtitle, TextStyle::bodyMedium, TextTone::variant);
    showRecordText(subtitle, area ? table.name + u" - " + area->name : table.name);
    auto* link = new QLabel(link_);
    link->setObjectName(QStringLiteral("tableQrLink"));
    link->setWordWrap(true);
    link->setAlignment(Qt::AlignHCenter);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTextStyle(link, TextStyle::bodySmall, TextTone::variant);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(qrCard(link_), 0, Qt::AlignHCenter);
    column->addWidget(link);

    auto* copy = actionButton(texts.t("common.copy", "Copy"), AppIcon::copy, ButtonStyle::filled);
    auto* print = actionButton(texts.t("common.print", "Print"), AppIcon::print, ButtonStyle::outlined);
    auto* open = actionButton(texts.t("common.open", "Open"), AppIcon::openInNew, ButtonStyle::outlined);
    copy->setObjectName(QStringLiteral("tableQrCopy"));
    print->setObjectName(QStringLiteral("tableQrPrint"));
    open->setObjectName(QStringLiteral("tableQrOpen"));
    const QString copied = texts.t("common.link_copied", "Link copied.");
    connect(copy, &QPushButton::clicked, this, [this, copied] {
        QGuiApplication::clipboard()->setText(link_);
        if (isVisible()) {
            AppFeedback().showSnackBar(FeedbackKind::info, copied);
        }
    });
    connect(print, &QPushButton::clicked, this, [&container, links, area, table] {
        auto printing = [](std::shared_ptr<PrintBackend> backend, TableLinkService links,
                            std::optional<DiningArea> area, DiningTable table) -> QCoro::Task<> {
            auto dialog = links.printTableQr(std::move(backend), std::move(area), std::move(table));
            co_await std::move(dialog);
        };
        detached(printing(container.read(printBackendProvider), links, area, table), "Printing the table QR");
    });
    connect(open, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl(link_)); });
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(copy);
    actions->addWidget(print);
    actions->addWidget(open);
    actions->addStretch(1);
    column->addLayout(actions);
}

QCoro::Task<> showTableQrSheet(ProviderContainer& container, std::optional<DiningArea> area,
    QPointer<QWidget> context, DiningTable table)
{
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    auto showing
        = dialogs->sheet<bool>(std::move(context), [&container, area, table](SheetAnswer<bool>) -> QWidget* {
              auto* sheet = new TableQrSheet(container, area, table);
              sheet->setMaximumWidth(520);
              return sheet;
          });
    co_await std::move(showing);
}

} // namespace dovrenta

#include "moc_table_qr_sheet.cpp"

#include "features/payments/presentation/upi_qr_sheet.h"

#include "features/payments/presentation/payment_sheet_parts.h"
#include "features/pos/presentation/table_qr_sheet.h"
#include "shared/theme/record_text.h"
#include "shared/theme/theme_style.h"
#include "shared/widgets/segmented_choice.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dovrenta {

namespace {

constexpr int codeSide = 240;
constexpr int codeMargin = 12;

QLabel* detailLine(const char* objectName)
{
    auto* line = new QLabel;
    line->setObjectName(QString::fromLatin1(objectName));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(line, TextStyle::bodyMedium, TextTone::variant);
    return line;
}

} // namespace

UpiQrSheet::UpiQrSheet(const AppTranslations& texts, UpiQrForm form, UpiQrSheetKind kind,
    std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , form_(std::move(form))
    , missingText_(form_.storeConfigured()
              ? texts.t("payment.qr.missing_store", "Add UPI ID and payee name before showing QR.")
              : kind.missingWithoutStore)
    , amount_(payment_sheet::amountField(QStringLiteral("qrAmount"), false))
    , code_(new QrCodeView(QString(), codeSide))
    , codeCard_(new QWidget)
    , missing_(detailLine("qrMissing"))
    , payeeName_(detailLine("qrPayeeName"))
    , upiId_(detailLine("qrUpiId"))
{
    setObjectName(QStringLiteral("upiQrSheet"));
    QVBoxLayout* column = payment_sheet::sheetColumn(this);
    column->addWidget(payment_sheet::header(texts, kind.title, std::move(close), std::move(kind.help)));
    if (kind.subtitle) {
        auto* subtitle = new QLabel(*kind.subtitle);
        setTextStyle(subtitle, TextStyle::bodyMedium, TextTone::variant);
        column->addWidget(subtitle);
    }
    if (form_.storeConfigured()) {
        account_ = new SegmentedChoice;
        account_->setObjectName(QStringLiteral("qrAccount"));
        account_->addChoice(QStringLiteral("store"))->setText(texts.t("payment.store_qr", "Store QR"));
        account_->addChoice(QStringLiteral("mine"))->setText(texts.t("payment.my_qr", "My QR"));
        account_->setValue(QStringLiteral("store"));
        connect(account_, &SegmentedChoice::valueChanged, this, [this](const QString& value) {
            form_.chooseStore(value == u"store");
            refresh();
        });
        column->addWidget(account_);
    }
    amount_->setText(form_.amountText());
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.setAmountText(text);
        refresh();
    });
    column->addWidget(payment_sheet::labelled(texts.t("payment.qr_amount", "QR Amount"), amount_));

    codeCard_->setObjectName(QStringLiteral("upiQrCard"));
    codeCard_->setAttribute(Qt::WA_StyledBackground);
    codeCard_->setStyleSheet(QStringLiteral("#upiQrCard { background: white; border-radius: 12px; }"));
    auto* card = new QVBoxLayout(codeCard_);
    card->setContentsMargins(codeMargin, codeMargin, codeMargin, codeMargin);
    card->addWidget(code_);
    codeCard_->setFixedSize(codeSide + 2 * codeMargin, codeSide + 2 * codeMargin);
    column->addWidget(codeCard_, 0, Qt::AlignHCenter);
    missing_->setText(missingText_);
    setTextStyle(missing_, TextStyle::bodyMedium, TextTone::error);
    column->addWidget(missing_);
    column->addWidget(payeeName_);
    column->addWidget(upiId_);
    column->addStretch(1);
    refresh();
}

QString UpiQrSheet::shownLink() const
{
    return codeCard_->isHidden() ? QString() : code_->text();
}

void UpiQrSheet::refresh()
{
    const std::optional<QString> link = form_.link();
    code_->setText(link.value_or(QString()));
    codeCard_->setHidden(!link);
    missing_->setHidden(link.has_value());
    const UpiAccount account = form_.account();
    showRecordText(payeeName_, account.payeeName.isEmpty() ? QStringLiteral("-") : account.payeeName);
    upiId_->setText(account.upiId.isEmpty() ? QStringLiteral("-") : account.upiId);
}

} // namespace dovrenta

#include "moc_upi_qr_sheet.cpp"

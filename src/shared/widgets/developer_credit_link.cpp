#include "shared/widgets/developer_credit_link.h"

#include "core/localization/app_translations.h"
#include "shared/theme/theme_style.h"

#include <QDesktopServices>

namespace dovrenta {

DeveloperCreditLink::DeveloperCreditLink(const AppTranslations& texts, QWidget* parent)
    : QPushButton(parent)
{
    setButtonStyle(this, ButtonStyle::text);
    setCursor(Qt::PointingHandCursor);
    // The launch's outcome is not checked: there is nothing to do about it here.
    connect(this, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(makerPage()); });
    retranslate(texts);
}

void DeveloperCreditLink::retranslate(const AppTranslations& texts)
{
    setText(texts.t("common.developed_by_fenwarro", "A product of Fenwarro"));
}

QUrl DeveloperCreditLink::makerPage()
{
    return QUrl(QStringLiteral("https://fenwarro.com"));
}

} // namespace dovrenta

#include "moc_developer_credit_link.cpp"

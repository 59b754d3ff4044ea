#pragma once

#include <QPushButton>
#include <QUrl>

namespace dovrenta {

class AppTranslations;

// A text button "A product of Fenwarro" that opens the maker's web page in the
// default browser.
class DeveloperCreditLink : public QPushButton {
    Q_OBJECT

public:
    explicit DeveloperCreditLink(const AppTranslations& texts, QWidget* parent = nullptr);

    void retranslate(const AppTranslations& texts);

    static QUrl makerPage();
};

} // namespace dovrenta

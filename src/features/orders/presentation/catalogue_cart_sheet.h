#pragma once

#include "core/localization/app_translations.h"
#include "core/state/providers.h"
#include "features/orders/application/catalogue_cart.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrenta {

// The catalogue cart: every active portion of every catalogue item, searched
// by item name and filtered by category and food type, each with its
// quantity ("Add", then minus and plus); "Use Items" hands back the lines.
// It starts from the order's lines and writes nothing back until then.
class CatalogueCartSheet : public QWidget {
    Q_OBJECT

public:
    CatalogueCartSheet(const AppTranslations& texts, QList<CatalogSection> sections,
        const QList<OrderLineItem>& lines, std::function<void(QList<OrderLineItem>)> answer,
        QWidget* parent = nullptr);

    // The chosen lines; none when the sheet was closed without "Use Items".
    static QCoro::Task<std::optional<QList<OrderLineItem>>> pick(ProviderContainer& container,
        QPointer<QWidget> context, QList<CatalogSection> sections, QList<OrderLineItem> lines);

    QLineEdit* searchField() const { return search_; }
    QPushButton* useButton() const { return use_; }

private:
    QAbstractButton* chip(QBoxLayout* row, const QString& label, const char* name);
    void setQuantity(const QString& key, qint64 quantity, const char* focusAfter);
    void redraw(const QString& focusKey = {}, const char* focusName = nullptr);
    QWidget* rowCard(const CartRow& row);

    AppTranslations texts_;
    QList<CatalogSection> sections_;
    CartQuantities quantities_;
    CartFilter filter_;
    QLineEdit* search_;
    QList<QAbstractButton*> categoryChips_;
    QList<QAbstractButton*> foodTypeChips_;
    QBoxLayout* rows_;
    QWidget* rowsHolder_;
    QLabel* total_;
    QPushButton* use_;
};

} // namespace dovrenta

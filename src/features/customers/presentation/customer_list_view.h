#pragma once

#include "features/customers/data/customer.h"
#include "shared/widgets/row_list_model.h"

#include <QListView>
#include <QPersistentModelIndex>

namespace dovrenta {

using CustomerListModel = RowListModel<Customer>;

// The customer list, for thousands of customers: an item model of customers
// painted as cards by a delegate (the initial in a circle, the name, the
// mobile number and the default address, and at the end an edit button in
// an editable list, a chevron otherwise). The list is as tall as its cards and
// leaves the scrolling to the page around it, which follows the current card.
// A click or Enter opens the customer; the edit button, or F2 on the current
// card, edits it.
class CustomerListView : public QListView {
    Q_OBJECT

public:
    static constexpr int cardGap = 10;

    explicit CustomerListView(bool editable, QWidget* parent = nullptr);

    CustomerListModel* customers() const { return customers_; }
    void show(const QList<Customer>& customers);
    bool isEditable() const { return editable_; }

    // The texts the cards show besides the customers' own.
    void setTexts(QString noSavedLocation, QString editTip);
    // The address line of a customer's card.
    QString addressLine(const Customer& customer) const;
    // Where the edit button of the row stands, in viewport coordinates (empty
    // when the list is not editable).
    QRect editButtonRect(const QModelIndex& index) const;
    const QPersistentModelIndex& hoveredEditButton() const { return hoveredEdit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(const QString& customerId);
    void editRequested(const QString& customerId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitRows();

    bool editable_;
    CustomerListModel* customers_;
    QString noSavedLocation_;
    QString editTip_;
    QPersistentModelIndex hoveredEdit_;
    // Where the last click ended, in viewport coordinates.
    QPoint released_;
};

} // namespace dovrenta

#pragma once

#include "core/state/providers.h"
#include "features/pos/application/table_link_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace dovrenta {

// A QR code painted as a square of black modules on white.
class QrCodeView : public QWidget {
    Q_OBJECT

public:
    explicit QrCodeView(QString text, int side, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { side_, side_ }; }
    const QString& text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int side_;
};

// The content of the table QR sheet: the table, its code and link, and the
// Copy, Print and Open actions.
class TableQrSheet : public QWidget {
    Q_OBJECT

public:
    TableQrSheet(ProviderContainer& container, std::optional<DiningArea> area, DiningTable table,
        TableLinkService links = TableLinkService(), QWidget* parent = nullptr);

    QString link() const { return link_; }

private:
    QString link_;
};

// Opens the table QR sheet from `context`; completes when it closes.
QCoro::Task<> showTableQrSheet(ProviderContainer& container, std::optional<DiningArea> area,
    QPointer<QWidget> context, DiningTable table);

} // namespace dovrenta

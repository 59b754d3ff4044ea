#pragma once

#include "core/state/async_value.h"
#include "features/pos/application/table_link_service.h"
#include "features/pos/data/pos_bill_records.h"
#include "shared/widgets/app_screen.h"

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class AsyncView;

// One table as it stands now ("tableDetails"): its status and figures, who
// takes an order at it, its link as a QR code, its orders (each opens in the
// POS) and its bills (each opens its own screen). Two columns from 980 px of
// content width. Nothing here changes data.
class TableDetailScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int wideWidth = 980;

    TableDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    const QString& tableId() const { return tableId_; }
    AsyncView* view() const { return view_; }
    bool isWide() const { return wide_; }
    QString tableLink() const;

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TableDetailScreen(
        ShellServices& shell, const RouteEntry& entry, QToolButton* historyAction, QWidget* parent);

    void showDetails(const AsyncValue<PosTableDetails>& details);
    void rebuild();
    void copyLink();

    QString tableId_;
    QToolButton* historyAction_;
    TableLinkService links_;
    AsyncView* view_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* cards_ = nullptr;
    std::optional<PosTableDetails> details_;
    bool wide_ = false;
};

} // namespace dovrenta

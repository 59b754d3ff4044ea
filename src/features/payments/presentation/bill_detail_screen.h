#pragma once

#include "core/state/async_value.h"
#include "features/payments/presentation/bill_detail_controller.h"
#include "features/pos/data/bill_settlement.h"
#include "features/pos/data/pos_bill_records.h"
#include "shared/widgets/app_screen.h"

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace dovrenta {

class AsyncView;

// The screen of one bill ("posBillDetails"): its summary, public invoice,
// payment history and actions, two columns from 980 px of content width. The
// operations are the controller's; the screen shows the bill and the snacks.
class BillDetailScreen : public AppScreen {
    Q_OBJECT

public:
    static constexpr int wideWidth = 980;

    BillDetailScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);

    BillDetailController& controller() { return controller_; }
    AsyncView* view() const { return view_; }
    // Whether the content is laid out in two columns.
    bool isWide() const { return wide_; }

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBill(const AsyncValue<PosBill>& bill);
    void rebuild();
    // Runs the action made by `action` unless one runs already, busy until it ends.
    void act(std::function<QCoro::Task<BillChange>()> action, const char* what);
    // The cards are turned off during an action and drawn anew for each change
    // of the bill: the control that held the keyboard is noted before, and the
    // keyboard goes back to the control of that name once the cards show and
    // take it again, or on to the first action that can be taken.
    void noteKeyboard();
    void returnKeyboard();

    BillDetailController controller_;
    AsyncView* view_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* cards_ = nullptr;
    std::optional<PosBill> bill_;
    // The payment on the bill that waits for its answer, as the local store has it.
    std::optional<UnansweredPayment> waiting_;
    // The name of the control of the cards that held the keyboard, until it goes back.
    QString keyboardOn_;
    bool wide_ = false;
};

} // namespace dovrenta

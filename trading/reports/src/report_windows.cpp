/*
 * Tells the shell which report window to open for a command number or an incoming notice.
 * RegisterReportWindows stores small handlers and opens nothing itself; the shell later calls them
 * with the main window as parent. Command handlers mostly run a modal dialog, while notices either
 * slide in a self-owned popup or start a modal dialog. The column page of the options dialog is
 * hooked in by the same call.
 */
#include "trading/reports/report_windows.h"

#include "trading/notices.h"
#include "trading/reports/bank_transfer.h"
#include "trading/reports/bulletins.h"
#include "trading/reports/column_chooser.h"
#include "trading/reports/forced_liquidation.h"
#include "trading/reports/notice_windows.h"
#include "trading/reports/query_forms.h"
#include "trading/reports/statement_windows.h"
#include "trading/reports/take_delivery.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/window_hooks.h"
#include "trading/trade_messages.h"

namespace trading::reports {

namespace {

// The dialog lives on the stack, which is sound because DoModal returns only after it has closed.
// Its result is dropped.
template <class Dialog, class... Args>
void RunModal(Args&&... args) {
    Dialog dialog(std::forward<Args>(args)...);
    dialog.DoModal();
}

// Once CreatePopup succeeds the popup must not be deleted here. On failure there is no window to
// end it, so it is freed by hand. The text is set before the slide starts.
void Popup(ui::Window* main, const std::string& kind, const std::string& id,
           const std::string& text) {
    auto* popup = new CHJMessageDlg;  // ends itself with its window
    if (!popup->CreatePopup(main)) {
        delete popup;
        return;
    }
    popup->ShowNotice(kind, id, text);
    popup->StartSlide(500, 3000, 500, 2, true);
}

}  // namespace

void RegisterReportWindows() {
    using shell::SetCommandWindow;
    using shell::SetNoticeWindow;
    for (const QueryFormDesc& desc : QueryFormDescs()) {
        // The number is copied so that the stored handler does not refer to the loop's descriptor
        // after the loop has ended.
        const ui::UINT command = desc.command;
        SetCommandWindow(command, [command](ui::Window* main) { OpenQueryForm(command, main); });
    }
    // The same dialog is opened with true by notice 1084 below.
    SetCommandWindow(1106, [](ui::Window* main) { RunModal<CTradeForm_R15Dlg>(false, main); });
    SetCommandWindow(1107, [](ui::Window* main) { RunModal<CTradeForm_R16Dlg>(main); });
    SetCommandWindow(1108, [](ui::Window* main) { RunModal<CTradeForm_R17Dlg>(main); });
    SetCommandWindow(1094, [](ui::Window* main) { RunModal<CHJHYGGCHXDlg>(main); });
    // Written out instead of using RunModal because SetStandAlone has to be called before DoModal.
    SetCommandWindow(1090, [](ui::Window* main) {
        CTradeForm_R1Dlg dialog(main);
        dialog.SetStandAlone(true);
        dialog.DoModal();
    });
    SetCommandWindow(1091, [](ui::Window* main) { RunModal<CHJTakeGoodDlg>(main); });
    SetCommandWindow(1112, [](ui::Window* main) { RunModal<CHJYQSHCHJSHHQDlg>(main); });
    SetCommandWindow(1113, [](ui::Window* main) { RunModal<CHJProdStateDlg>(main); });

    SetNoticeWindow(kMsgBourseBulletin, [](ui::Window* main, ui::WPARAM w, ui::LPARAM) {
        // A null record shows no popup, and the handler still returns 0.
        if (const auto* b = ui::UnpackPtr<const BourseBulletinInfo>(w)) Popup(main, "Bourse", b->seq_no, b->title);
        return ui::LRESULT(0);
    });
    SetNoticeWindow(kMsgMemberBulletin, [](ui::Window* main, ui::WPARAM w, ui::LPARAM) {
        if (const auto* b = ui::UnpackPtr<const MemberBulletinInfo>(w))
            Popup(main, "Member", b->bulletin_id, b->title);
        return ui::LRESULT(0);
    });
    // This popup takes the whole risk record instead of an id and a text, so the handler repeats
    // Popup's ownership steps around ShowRiskNotice.
    SetNoticeWindow(kMsgRiskNotify, [](ui::Window* main, ui::WPARAM w, ui::LPARAM) {
        const auto* notice = ui::UnpackPtr<const RiskNotifyInfo>(w);
        if (!notice) return ui::LRESULT(0);
        auto* popup = new CHJMessageDlg;
        if (!popup->CreatePopup(main)) {
            delete popup;
            return ui::LRESULT(0);
        }
        popup->ShowRiskNotice(*notice);
        popup->StartSlide(500, 3000, 500, 2, true);
        return ui::LRESULT(0);
    });
    // The one notice handler here that returns 1.
    SetNoticeWindow(kMsgSysInit, [](ui::Window* main, ui::WPARAM, ui::LPARAM) {
        Popup(main, "RJDAffirm", "0", "您上个交易日日结单未确认！");
        return ui::LRESULT(1);
    });
    SetNoticeWindow(2025, [](ui::Window* main, ui::WPARAM, ui::LPARAM) {
        // The count is read when the notice arrives, not at registration.
        const int days = shell::AppSettings().Session().unconfirmedStatements;
        Popup(main, "RJDAffirm", "0", "您有" + std::to_string(days) + "天的日结单未确认！");
        return ui::LRESULT(0);
    });
    SetNoticeWindow(1084, [](ui::Window* main, ui::WPARAM, ui::LPARAM) {
        if (main) {
            // A minimised main window is restored first, so that the dialog does not open over an
            // iconic parent.
            if (main->IsIconic()) main->ShowWindow(ui::SW_RESTORE);
            ui::SetForegroundWindow(main->m_hWnd);
        }
        RunModal<CTradeForm_R15Dlg>(true, main);
        return ui::LRESULT(0);
    });
    SetNoticeWindow(1086, [](ui::Window* main, ui::WPARAM, ui::LPARAM) {
        // With no unread bulletins no dialog opens.
        if (shell::AppSettings().Session().unreadBulletins.size() > 0)
            RunModal<CHJUnReadBulletins>(main);
        return ui::LRESULT(0);
    });

    // Starting from the current set keeps the other page makers; only columnPage is replaced.
    shell::OptionPageMakers makers = shell::CurrentOptionPageMakers();
    makers.columnPage = [](ui::Window* parent) -> shell::CModelessBaseDlg* {
        // The new page is handed to the caller; nothing here keeps or deletes it.
        return new CHJSetColumnDlg(parent);
    };
    shell::SetOptionPageMakers(makers);
}

}  // namespace trading::reports

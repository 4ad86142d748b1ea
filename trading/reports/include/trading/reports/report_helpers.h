// Small pieces the query, statement and transfer windows share: the date texts of their pickers,
// their message boxes, code-list lookups by code type, and the column file of a grid.
#pragma once

#include <string>
#include <vector>

#include "trading/session_manager.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"
#include "ui/ctl_datetime.h"
#include "ui/dialog.h"
#include "ui/types.h"

namespace trading::reports {

// The picker's date as "%Y%m%d"; empty when it holds none.
std::string DateCtrlToText(const ui::DateTimeCtrl& picker);
// An 8-character valid YYYYMMDD date into the picker (midnight); false, picker unchanged, else.
bool SetPickerDate(ui::DateTimeCtrl& picker, const std::string& date);
// The pickers' full values compared: negative, 0 or positive.
int ComparePickers(const ui::DateTimeCtrl& a, const ui::DateTimeCtrl& b);

// Creates a dialog of a modal template as a modeless window (the windows' tests, embedding).
bool CreateModelessFrom(ui::Dialog& dialog, ui::DialogTemplate t, ui::Window* parent);

// A box with an OK button (or the given buttons) owned by `owner`; the pressed button.
int Box(ui::HWND owner, const std::string& text, ui::UINT type = 0,
        const std::string& caption = std::string());
// The question with "提示", Yes/No and the information icon; true for Yes.
bool AskYes(ui::HWND owner, const std::string& text);

inline constexpr const char* kNoConnectionText = "连接服务器失败！";
inline constexpr const char* kEmptyResultText = "当前查询结果为空！";
inline constexpr const char* kSelectFirstText = "请先选中项";

// One transaction of the session: true when the server accepted it; otherwise false after
// "连接服务器失败！" or the server's message in a box.
template <class Rsp, class Req>
bool SendChecked(ui::HWND owner, Rsp& reply, const Req& request, const char* code,
                 int timeout = 0) {
    CTraderCpMgr& mgr = shell::SessionManager();
    if (SendRequest(mgr, reply, request, code, timeout) != 0) {
        Box(owner, kNoConnectionText);
        return false;
    }
    return mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true);
}

// The description of `codeId` in the session's code list of `codeType`, or the code itself.
std::string CodeName(const std::string& codeType, const std::string& codeId);
// The entries (code id, description) of the session's code list of `codeType`, in list order.
std::vector<std::pair<std::string, std::string>> CodeEntries(const std::string& codeType);

// The market kind of a market id: "00" 0, "01" 1, "02" 2, anything else 3.
int MarketKindOfMarketId(const std::string& marketId);
// The four deferred contracts.
bool IsDeferredContract(const std::string& prodCode);

// A grid's column file ("%sQueryConfig\%s.ini", section "Info"): every list split at "∧".
struct QueryColumnFile {
    std::vector<std::string> ids;
    std::vector<std::string> names;
    std::vector<int> widths;
    std::vector<int> aligns;
    std::vector<int> user;      // UserColumnIndexs
    std::vector<int> defaults;  // DefaultColumnIndexs
    std::vector<std::string> showFlags;
    std::string userText;  // UserColumnIndexs as stored
};
QueryColumnFile ReadQueryColumnFile(const std::string& path);
// The indexes of `choice` that name an entry of every list the grid reads (ids, names, widths,
// aligns); the others are skipped.
std::vector<int> BoundedChoice(const QueryColumnFile& file, const std::vector<int>& choice);

}  // namespace trading::reports

/*
 * Supports the trading windows with risk tips, wind vanes, a soft keyboard and the take-delivery
 * query. Risk tips are loaded from an ini entry and looked up by degree; wind-vane data is kept
 * per product under a mutex, apart from the list of open vane windows, which takes no lock. The
 * window helpers hold bare handles and check that a window still exists before destroying it.
 */
#include "trading/risk_tips.h"

#include <algorithm>
#include <atomic>

#include "base/numbers.h"
#include "base/profile.h"
#include "trading/common_helpers.h"
#include "trading/trans_calls.h"
#include "trading/utility.h"
#include "ui/window.h"

namespace trading {

namespace {
std::atomic<bool> g_showFirstRiskDegree{true};
}  // namespace

void SetShowFirstRiskDegree(bool first) { g_showFirstRiskDegree.store(first); }
bool ShowFirstRiskDegree() { return g_showFirstRiskDegree.load(); }
// Returns one of its arguments by reference, so the result must not be kept longer than the
// strings passed in.
const std::string& SelectedRiskDegree(const std::string& first, const std::string& second) {
    return ShowFirstRiskDegree() ? first : second;
}

// ---- risk-degree tips ----------------------------------------------------------------------

void RiskDegreeList::Load(const std::string& tipsIni) {
    // Cleared before reading, so an entry that cannot be parsed leaves an empty list rather than
    // old tips.
    tips_.clear();
    char buffer[4096];
    base::ReadProfileString("Info", "RiskDegree", "", buffer, sizeof buffer, tipsIni);
    ArrayListMsg rows;
    if (rows.Parse(buffer, 0) != 0) return;
    for (size_t i = 0; i < rows.size(); ++i) {
        RiskDegreeTip tip;
        tip.threshold = base::AtoI(rows.GetStringEx(i, 0));
        tip.caption = rows.GetStringEx(i, 1);
        tip.tipText = rows.GetStringEx(i, 2);
        tips_.push_back(std::move(tip));
    }
    // FindTip takes the first threshold not above the degree, which is the closest one only in
    // descending order. With 100, 80 and 50, a degree of 90 finds 80 and a degree of 30 finds
    // nothing. Equal thresholds keep their order in the file.
    std::stable_sort(
        tips_.begin(), tips_.end(),
        [](const RiskDegreeTip& a, const RiskDegreeTip& b) { return a.threshold > b.threshold; });
}

bool RiskDegreeList::FindTip(int degree, RiskDegreeTip& out) const {
    for (const RiskDegreeTip& tip : tips_) {
        if (tip.threshold <= degree) {
            out = tip;
            return true;
        }
    }
    return false;
}

// ---- wind vanes ----------------------------------------------------------------------------

bool CWindVaneMgr::Update(const WindVaneData& data) {
    if (data.prod_code.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    vanes_[data.prod_code] = data;
    return true;
}

WindVaneData CWindVaneMgr::Get(const std::string& prodCode) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown code gets an empty record added to the map, which is why this method is not
    // const. The caller receives a copy that later updates do not touch.
    return vanes_[prodCode];
}

bool CWindVaneMgr::OpenWindows(WindVaneWindows& windows, const std::string& columnFile) {
    CloseWindows();
    std::vector<std::string> names;
    ReadUserColumns(columnFile, "UserColumnIndexs", true, names);
    // Opened from the last name to the first: for A, B, C the first window is C, and firstWidth_
    // comes from it. A name whose window fails to open is skipped.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const ui::HWND hwnd = windows.Open(*it, ui::GetMainWindow());
        if (hwnd != 0) windows_.push_back(hwnd);
    }
    if (!windows_.empty()) {
        ui::Rect client;
        if (ui::GetClientRect(windows_.front(), &client)) firstWidth_ = client.Width();
    }
    return true;
}

void CWindVaneMgr::CloseWindows() {
    for (ui::HWND hwnd : windows_) {
        // A destroyed vane window frees itself; only the handle is forgotten here.
        if (ui::IsWindow(hwnd)) ui::DestroyWindow(hwnd);
    }
    windows_.clear();
}

// ---- soft keyboard -------------------------------------------------------------------------

bool CSoftKeyboardSwitch::IsShown() {
    // A keyboard that closed itself on its own keys is gone: forget it.
    if (keyboard_ != 0 && !ui::IsWindow(keyboard_)) keyboard_ = 0;
    return keyboard_ != 0;
}

// IsShown also forgets a keyboard that has closed itself, so the next press opens a new one
// instead of being spent on a dead handle.
void CSoftKeyboardSwitch::Toggle(SoftKeyboards& keyboards, ui::HWND dialog, int controlId) {
    if (IsShown()) {
        Close();
        return;
    }
    keyboard_ = keyboards.Open(dialog, controlId);
}

void CSoftKeyboardSwitch::Close() {
    if (IsShown()) ui::DestroyWindow(keyboard_);
    keyboard_ = 0;
}

// ---- take-delivery sheets ------------------------------------------------------------------

bool CTakeSheetQuery::QueryTakeSheets(CTranCalls& calls, Rsp5101TakeSheet& response,
                                      const std::string& start, const std::string& end,
                                      const std::string& localSheetNo) {
    const TranContext& c = calls.Context();
    Req5101TakeSheet req;
    req.oper_flag = 1;
    req.local_sheet_no = localSheetNo;
    req.cust_id = c.settings->UserId();
    req.start_date = start;
    req.end_date = end;
    // Two kinds of failure end in false: the exchange itself failing, reported here if there are
    // prompts, and an answer whose rsp_code does not pass the check below.
    if (SendRequest(*c.sender, response, req, "5101", 20) != 0) {
        if (c.prompts) c.prompts->ShowMessage("连接服务器失败！", false);
        return false;
    }
    return CheckRspCode(response.rsp_code, response.rsp_msg, true, c.prompts);
}

}  // namespace trading

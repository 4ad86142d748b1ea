// Small process-wide services of the trading client: the risk-degree tips of Tips.ini, the
// wind-vane store with its windows, the soft-keyboard switch of the bank-transfer page and the
// take-delivery sheet query.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "trading/notices.h"
#include "trading/session_services.h"
#include "trading/trans_records.h"
#include "ui/types.h"

namespace trading {

class CTranCalls;

struct RiskDegreeTip {
    int threshold = 0;
    std::string caption;
    std::string tipText;
};

// Warning texts by risk threshold, largest threshold first.
class RiskDegreeList {
  public:
    // Reloads the list from "Info"/"RiskDegree" of the given Tips.ini (Windows-form path).
    void Load(const std::string& tipsIni);
    // The first tip whose threshold is not above the degree; false when there is none.
    bool FindTip(int degree, RiskDegreeTip& out) const;
    size_t size() const { return tips_.size(); }

  private:
    std::vector<RiskDegreeTip> tips_;
};

// Which of the two risk degrees of a reply or push the client shows: the first unless switched
// (the setting belongs to the whole process).
void SetShowFirstRiskDegree(bool first);
bool ShowFirstRiskDegree();
// The degree the switch selects.
const std::string& SelectedRiskDegree(const std::string& first, const std::string& second);

// The latest sentiment figures per instrument, written by the push thread and read by the vane
// windows (behind a lock of its own), and the open vane windows.
class CWindVaneMgr {
  public:
    // False for an empty prod_code; otherwise the instrument's entry takes all fields.
    bool Update(const WindVaneData& data);
    // The instrument's entry, made empty when missing.
    WindVaneData Get(const std::string& prodCode);

    // Closes the open vanes, then opens one per instrument chosen in the column-set file
    // (key "UserColumnIndexs", by name), last chosen first, as children of the main window.
    bool OpenWindows(WindVaneWindows& windows, const std::string& columnFile);
    // Destroys every vane window that still exists and forgets them all.
    void CloseWindows();
    std::vector<ui::HWND> Windows() const { return windows_; }
    int FirstClientWidth() const { return firstWidth_; }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, WindVaneData> vanes_;
    std::vector<ui::HWND> windows_;  // user-interface thread only
    int firstWidth_ = 0;
};

// One soft keyboard at a time over a password box.
class CSoftKeyboardSwitch {
  public:
    // Closes the held keyboard, or opens one over control `controlId` of `dialog`.
    void Toggle(SoftKeyboards& keyboards, ui::HWND dialog, int controlId);
    void Close();
    // True exactly while a keyboard is held (one that closed itself is forgotten).
    bool IsShown();
    // Empties the session manager's system-parameter cache.
    static void ClearParamCache(std::map<std::string, std::string>& cache) { cache.clear(); }

  private:
    ui::HWND keyboard_ = 0;
};

// The take-delivery window's query (transaction 5101, time-out 20).
class CTakeSheetQuery {
  public:
    bool QueryTakeSheets(CTranCalls& calls, Rsp5101TakeSheet& response, const std::string& start,
                         const std::string& end, const std::string& localSheetNo);
};

}  // namespace trading

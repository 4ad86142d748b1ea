// The futures calculator's settings: the fee items (one per contract kind), the minimum profit
// and maximum stop-loss percentages and the last choices, kept in Setting\FuturesCalc.ini; and
// the two small dialogs that edit them ("费率设置", "修改盈亏止损").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kFuturesSettingDialogId = 10188;
inline constexpr ui::UINT kProfitLossDialogId = 10301;

enum FuturesSettingControl : int {
    kFeeItemName = 10432,
    kFeeMargin = 10036,
    kFeeRate = 10037,
    kFeeLotSize = 10038,
    kFeePerMille = 10307,
    kFeePerLot = 10324,
};

struct CFSItem {
    std::string name;
    float margin = 0;  // percent of the amount
    float fee = 0;     // per side: per mille of the amount, or yuan per lot
    float t0Fee = 0;   // kept and stored only
    float lotSize = 0;  // tons per lot
    uint8_t feeKind = 0;  // 0 per mille, else yuan per lot
    uint8_t t0FeeKind = 0;
};

class CFSItemArray {
  public:
    // The settings of the file (Setting\FuturesCalc.ini of the program folder by default).
    explicit CFSItemArray(std::string path = DefaultPath());
    static std::string DefaultPath();

    // Reads the file anew (nothing when it does not exist); malformed items are logged and skipped.
    void Load();
    // Writes everything in one replacement of the file; false when it could not be written.
    bool Save() const;

    CFSItem* GetItem(int index);
    int AddItem(std::unique_ptr<CFSItem> item);  // the new index, -1 for none
    void RemoveItem(int index);
    void FreeItems() { items_.clear(); }
    int GetSize() const { return int(items_.size()); }

    float minimumProfit = 0;  // percent of the open price
    float maximumLoss = 0;
    int direction = 0;  // 0 long, else short
    int selection = 0;  // the item the list selects when it is filled
    int t0 = 0;

  private:
    std::string path_;
    std::vector<std::unique_ptr<CFSItem>> items_;
};

// A number text of the settings dialogs: blanks around it, digits and points only, or empty.
bool IsPlainNumberText(const std::string& text);
// "%.3f" (or the given form) with trailing zeros and then a trailing point cut: 5 -> "5".
std::string ShortNumberText(float value, const char* form = "%.3f");
// A fee-item name that can be a key of the settings file: not empty, no "=", "[", "]", ";" and
// no line breaks.
bool IsValidFeeItemName(const std::string& name);

// "费率设置": adds an item to the array or changes the one at `index`.
class CDlgFuturesSetting : public CTavBaseDialog {
  public:
    CDlgFuturesSetting(CFSItemArray* items, bool add, int index, ui::Window* parent = nullptr);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;

  private:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnWizardResult(ui::WPARAM wParam, ui::LPARAM lParam);
    void ShowItem();
    bool StoreItem();

    CFSItemArray* items_;
    bool add_;
    int index_;
    std::string name_, margin_, fee_, lotSize_;
};

// "修改盈亏止损": the two percentages as texts.
class CDlg25 : public CTavBaseDialog {
  public:
    explicit CDlg25(ui::Window* parent = nullptr);
    std::string minimumProfit;
    std::string maximumLoss;

  protected:
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
};

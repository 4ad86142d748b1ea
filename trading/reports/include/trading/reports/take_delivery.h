// The take-delivery window: applying to take metal out of a store (city, store, taker, variety,
// weight, take password, take day), the applications of a date range, cancelling one, and the
// printed take sheet of a granted one. Cities and stores are cached in ServerData.ini after
// their first download.
#pragma once

#include <string>
#include <vector>

#include "trading/reports/report_helpers.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/shell_session.h"
#include "trading/trans_records.h"

namespace trading::reports {

struct DeliveryCity {
    std::string city_code, city_name, all_stor_id, stor_id_default;
};
struct DeliveryStore {
    std::string stor_id, stor_name, addr, tel, fax, link_man, zip_code, use_variety_type, is_take,
        city_code;
};

// The weight rule of a variety: at least `min`, and min plus a multiple of `step` when the step
// is above 0. Empty when the weight passes, else the message. Weights above 2147483647 fail.
std::string CheckTakeWeight(const std::string& weightText, int min, int step);
// The take days within [exchange date, exchange date + days], in list order.
std::vector<std::string> TakeDaysInWindow(const ArrayListMsg& days, const std::string& exchDate,
                                          int windowDays);

class CHJTakeGoodDlg : public shell::CBaseDialog {
  public:
    // The session the dialog asks; the program's by default.
    explicit CHJTakeGoodDlg(ui::Window* parent, CTraderCpMgr& session = shell::SessionManager());
    bool CreateModeless(ui::Window* parent);

    void OnQuery();
    void OnApply();
    void OnCancelApp();
    void OnPrint();
    // The release of the selected application (button 1304, which the window keeps hidden).
    void OnRelease();
    // Operation `operFlag` of 5101 on the selected application once the user said Yes to
    // `question`; true when the server accepted it (every refusal has been shown).
    bool SendSheetOperation(int operFlag, const char* question, bool withSheetNo);
    void OnCityChange();
    void OnTakerChange();
    void OnVarietyChange();

    const std::vector<DeliveryCity>& Cities() const { return cities_; }
    const std::vector<DeliveryStore>& Stores() const { return stores_; }
    shell::CGuiGridCtrl& List() { return list_; }
    ui::ComboBox& Combo(int id);

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    CTraderCpMgr& session_;
    ui::DialogTemplate Template() const;
    bool LoadStores();
    bool LoadCities();
    void FillCityCombo();
    void FillVarietyCombo();
    void QueryTakeDates();
    void FillTakeDates();
    bool ValidateApply();
    void VarietyRule(int* min, int* step) const;
    std::string StoreIdOfName(const std::string& name) const;
    std::string StoreNameOfId(const std::string& id) const;

    shell::CGuiGridCtrl list_;
    ui::ComboBox city_, store_, taker_, certType_, variety_, takeDay_;
    ui::DateTimeCtrl start_, end_;
    shell::CFilterEdit weight_, password_, confirm_;
    std::vector<DeliveryCity> cities_;
    std::vector<DeliveryStore> stores_;
    ArrayListMsg takeDays_;
    bool takeDaysShown_ = false;
    int takeDayWindow_ = 5;
};

}  // namespace trading::reports

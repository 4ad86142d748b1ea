// The two-list choosers of fields and pages: the report tables' ranking menu items ("显示字段",
// with a menu text for the descending and the ascending entry of each, kept in the profile
// section "排名菜单项目"), the star chart's X- and Y-axis fields ("选项", up to 20 a side, kept in
// the profile sections "星空图X" and "星空图Y") and the units a split page's unit passes its
// instrument to. Available entries on the left (a chosen one marked "*"), the
// chosen ones in their order on the right.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

struct UnitLinkRequest;

inline constexpr ui::UINT kRankingItemsId = 30842;
inline constexpr ui::UINT kStarFieldOptionsId = 10138;
inline constexpr ui::UINT kLinkedPagesId = 30850;
inline constexpr int kFieldAvailableId = 10004;
inline constexpr int kFieldShownId = 10008;
inline constexpr int kFieldSourceId = 10007;
inline constexpr int kFieldAddId = 10009;
inline constexpr int kFieldRemoveId = 1218;
inline constexpr int kFieldAddAllId = 10139;
inline constexpr int kFieldRemoveAllId = 1219;
inline constexpr int kFieldUpId = 10010;
inline constexpr int kFieldDownId = 10011;
inline constexpr int kFieldFormatId = 10005;
inline constexpr int kRankingDescendingId = 10185;
inline constexpr int kRankingAscendingId = 10186;
// The ranking items' menu commands, two for each item.
inline constexpr int kFirstRankingCommand = 27221;
inline constexpr int kLastRankingCommand = 27280;
inline constexpr int kMostRankingItems = 59;
inline constexpr int kAxisXId = 10291;
inline constexpr int kAxisYId = 10292;
inline constexpr int kAxisSlots = 20;
inline constexpr int kAxisXFirstKey = 29190;
inline constexpr int kAxisYFirstKey = 29211;
inline constexpr const char* kAxisXSection = "星空图X";
inline constexpr const char* kAxisYSection = "星空图Y";
inline constexpr const char* kFieldMark = "*";

struct RankingItemsUse {};

class CFieldListDialog : public CTavBaseDialog {
  public:
    // The report tables' ranking menu items.
    CFieldListDialog(ui::Window* parent, RankingItemsUse);
    // The star chart's axes.
    explicit CFieldListDialog(ui::Window* parent);
    // The units linked to the request's unit.
    CFieldListDialog(ui::Window* parent, const UnitLinkRequest* request);

    bool OnInitDialog() override;
    void OnOK() override;

    bool OnAdd();
    void OnRemove();
    void OnAddAll();
    void OnRemoveAll();
    void OnMoveUp() { Move(-1); }
    void OnMoveDown() { Move(1); }
    void OnSourceChange();
    void OnAxisSwitch();
    // The ranking items: the texts in the edits go to the column they were shown for, the
    // selected column's texts come in.
    void OnRankingSelection();
    void OnColumnFormat();

    std::vector<std::string> Texts(int listId) const;
    std::vector<uint32_t> ShownData() const;

    // The chosen entries' data when OK closed the dialog.
    std::vector<uint32_t> m_chosen;
    std::array<int32_t, kAxisSlots> m_axisX{};
    std::array<int32_t, kAxisSlots> m_axisY{};

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    void FillFromGroup(const std::string& group);
    void FillUnits(bool withShown);
    void FillShownFromAxis(const std::array<int32_t, kAxisSlots>& slots);
    void StoreShownInto(std::array<int32_t, kAxisSlots>* slots) const;
    int ShownRowOf(const std::string& name) const;
    void Move(int step);
    void InitRankingItems();
    void SaveRankingItems();

    const UnitLinkRequest* m_request = nullptr;
    int m_axis = -1;  // -1 not loaded, 0 X, 1 Y, -2 closing
    int m_editedColumn = -1;  // the ranking column whose texts the edits show
};

// "添加其他排名项目..." of the report tables' ranking menu, modally over parent.
int RunRankingItems(ui::Window* parent);
// The texts typed for ranking items in runs that were cancelled, kept until an OK writes them.
void ForgetRankingTexts();
// "选项" of the star chart's page menu, modally over parent.
int RunStarFieldOptions(ui::Window* parent);
// The link dialog of a split page's units (pages: SetUnitLinkDialogOpener).
void InstallUnitLinkDialog();

void RegisterFieldListTemplates(ui::ResourceModule* module);

// The cut page's right-click menus: the page menu of a split or table page, the chart menu of
// what the page shows, the flat list of either, the indicator sub-menus, and the commands that
// only these menus give.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "chart/block_files.h"
#include "chart/public_data.h"
#include "common/ui/menu_base.h"
#include "pages/block_menus.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/page_cell_view.h"
#include "pages/insert_content.h"
#include "pages/page_menu_resources.h"
#include "pages/quick_actions.h"
#include "pages/star_axis_menus.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

// Builds the right-click menus from menu resources, edits them to match what the page shows, and
// carries out some of their commands. A chart click goes through ShowChartMenu, which picks a
// resource by view type and hands pages without a usable chart region to BuildContextMenu, where
// the table's state shapes the menu. GetMenuItemList instead yields the entries as a flat list,
// after the region has had the chance to take the click or show its own menu. Many edits find
// items by caption or by position, so the resource texts and the order of the edits are part of
// the logic. The command handlers turn ids back into names or indexes with the same arithmetic and
// the same lists that filled the menus.
constexpr ui::UINT kReturnCommand = 30020;
constexpr ui::UINT kInstrumentInfoCommand = 30025;
constexpr ui::UINT kAddToBlockCommand = 30008;
constexpr ui::UINT kRemoveFromBlockCommand = 30055;
constexpr ui::UINT kExportBlockCommand = 30075;
constexpr ui::UINT kImportBlockCommand = 30077;
constexpr ui::UINT kBlockListCommand = 30050;
constexpr ui::UINT kDisplayFieldsCommand = 30044;
constexpr ui::UINT kIndexPageFirst = 28465;
// Group i gets the id kMaGroupFirst + i, so the ten groups take 29233 to 29242. kNoMaGroup has to
// stay above that range, because OnMaGroupCommand ignores ids from there on.
constexpr ui::UINT kMaGroupFirst = 29233;
constexpr ui::UINT kNoMaGroup = 29244;
constexpr ui::UINT kCommonIndicatorSettings = 28826;
constexpr int kSystemSettingsPage = 30849;
constexpr uintptr_t kDragMaGroup = 0x1002;
constexpr uintptr_t kDragTechUnion = 0x1006;
constexpr uint32_t kRegionStyleTickChart = 0x400000;
constexpr uint32_t kViewStyleRightPanelTabs = 0x2;
constexpr uint32_t kViewStyleUnitMenu = 0x4;
constexpr ui::UINT kCostDistributionCommand = 40008;  // 成本分布
// The two bits are separate: the first says where the cost distribution goes, over the chart or in
// the partner's panel, and the second that it is shown. OnPanelCommand reads the first and sets
// the second.
constexpr uint64_t kChartOptionCostOnChart = 0x200000;
constexpr uint64_t kChartOptionCostShown = 0x400000;

// A menu resource with its pop-up: the bar owns everything, the pop-up is what is shown.
struct LoadedMenu {
    // The pop-up pointer leads into the bar, so it must not be used after the bar is gone. Load
    // can succeed with a null pop-up when the resource has no sub-menu at position 0, which is why
    // callers test both.
    ui::Menu bar;
    ui::Menu* popup = nullptr;
    bool Load(ui::UINT id) {
        if (!bar.LoadMenu(id)) return false;
        popup = bar.GetSubMenu(0);
        return true;
    }
};

// Searches the top level alone and passes over items that open a sub-menu; -1 means not found. The
// position is good only until something is inserted or deleted above it.
int PositionOfCommand(const ui::Menu& menu, ui::UINT id) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (!menu.GetSubMenu(i) && menu.GetMenuItemID(i) == id) return i;
    return -1;
}

// The "加入到板块" pop-up gets the user blocks; a plain item of that text gets nothing.
void FillBlockSubMenu(ui::Menu* menu) {
    const int pos = FindMenuItemByText(*menu, "加入到板块", true, false);
    if (pos < 0) return;
    if (ui::Menu* sub = menu->GetSubMenu(pos))
        AppendBlockMenu(sub, ReadBlockCatalog(), kAddToBlockFirstId);
}

// This position also serves as the mode switch of InsertGridItems: passing it means the general
// menu, any other value the page menu. The two positions must therefore stay different.
constexpr ui::UINT kGeneralGridItemsAt = 1;
constexpr ui::UINT kPageGridItemsAt = 10;
constexpr ui::UINT kHistoryDayItemsAt = 3;
constexpr ui::UINT kChooseDayCommand = 26217;
constexpr ui::UINT kEarlierDayCommand = 26234;
constexpr ui::UINT kLaterDayCommand = 26235;
constexpr ui::UINT kAddIndicatorCommand = 29930;
constexpr ui::UINT kTimeStockCommand = 29931;
constexpr ui::UINT kIntensityCommand = 29932;
constexpr const char* kOwnBlockItemText = "加入到自选板块\tIns";
constexpr const char* kRemoveFromOwnBlockText = "从自选板块删除\tIns";

// The items of a report grid, each inserted before the one inserted before it; the general
// menu of a lone page ends them with a separator.
void InsertGridItems(ui::Menu* menu, ReportGridKind grid, ui::UINT at) {
    // Each item goes in at the same position and pushes the earlier ones down, so the tables read
    // bottom to top. For the tech sort grid, 29930, 29932 and 29931 are inserted in turn and the
    // menu shows 29931, 29932, 29930.
    struct Item {
        ui::UINT id;
        const char* text;
    };
    static const Item kIntensity[] = {{kTimeStockCommand, "时间股票设置"}, {kIntensityCommand, "设定强度参数"}};
    static const Item kTechSort[] = {{kAddIndicatorCommand, "添加分析指标"},
                                     {kIntensityCommand, "更改分析指标"},
                                     {kTimeStockCommand, "时间股票设置"}};
    // Taken before the position is clamped below; on an empty menu the clamp turns 1 into 0 and
    // the mode could no longer be told from it.
    const bool general = at == kGeneralGridItemsAt;
    std::vector<Item> items;
    if (grid == ReportGridKind::kIntensity) {
        items.assign(std::begin(kIntensity), std::end(kIntensity));
        // The page menu lists them the other way round.
        if (!general) std::reverse(items.begin(), items.end());
    } else if (grid == ReportGridKind::kTechSort) {
        items.assign(std::begin(kTechSort), std::end(kTechSort));
    } else if (grid != ReportGridKind::kPhase || !general) {
        // A phase grid in the general menu passes this test with an empty item list, so it gets
        // just the separator. In the page menu it gets nothing, like the kinds not named above.
        return;
    }
    // A menu shorter than the fixed position gets the items at its end.
    at = std::min(at, ui::UINT(menu->GetMenuItemCount()));
    for (const Item& item : items)
        menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, item.id, item.text);
    // Inserted last at the same position, the separator ends up above the items.
    if (general) menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_SEPARATOR, 0, "");
}

// Group 0 has no digit: 0 gives "ma", 3 gives "ma3". The menu and OnMaGroupCommand both build
// names here, so an id and its group stay matched.
std::string MaGroupName(int i) {
    if (i == 0) return "ma";
    return "ma" + std::to_string(i);
}

}  // namespace

// The region words the item to suit where it would return to. Without a region, or with an empty
// text, the caption from the resource stays; the command id is the same either way.
void CViewCutPage::RenameReturnItem(ui::Menu* menu) {
    const std::string back = region_ ? region_->ReturnItemText() : std::string();
    if (!back.empty())
        menu->ModifyMenu(kReturnCommand, ui::MF_BYCOMMAND | ui::MF_STRING, kReturnCommand, back);
}

// Switches the caption from adding to removing when the user's own block already lists the
// instrument. The id remains kAddToBlockCommand in both cases, so the caption alone tells them
// apart. The item is looked up by its exact add text, so this has no effect on a menu without it
// or on a page without an instrument.
void CViewCutPage::AdjustOwnBlockItem(ui::Menu* menu) {
    if (source_.code.IsEmpty() || FindMenuItemByText(*menu, kOwnBlockItemText, false, true) < 0)
        return;
    const std::string name = OwnBlockNameOr(GetHost()->OwnBlockName());
    if (GetHost()->BlockListsInstrument(name, source_.code))
        menu->ModifyMenu(kAddToBlockCommand, ui::MF_BYCOMMAND | ui::MF_STRING, kAddToBlockCommand,
                         kRemoveFromOwnBlockText);
}

void CViewCutPage::AppendIndicatorMenus(ui::Menu* menu) {
    if (!region_ || !menu) return;
    CutPageHost* host = GetHost();
    RenameReturnItem(menu);
    if (ui::Menu* common = FindSubMenuByText(*menu, "常用指标"))
        FillCommonIndicatorMenu(common, host->CommonIndicators());
    if (ui::Menu* groups = FindSubMenuByText(*menu, "均线组切换")) {
        // The first entry of the resource's sub-menu is dropped before the groups are added. If
        // none of the ten exists and nothing else is left, the "无均线" entry below keeps the pop-up
        // from being empty.
        groups->DeleteMenu(0, ui::MF_BYPOSITION);
        for (int i = 0; i <= 9; ++i) {
            const std::string name = MaGroupName(i);
            if (!host->HasMaGroup(name)) continue;
            const std::string text = i == 0 ? "均线组" : "均线组" + std::to_string(i);
            groups->AppendMenu(ui::MF_STRING, kMaGroupFirst + ui::UINT(i), text);
            if (region_->ShowsMaGroup(name)) {
                // The mark is set by position because missing groups make position and number
                // differ: with only groups 0 and 2 present, group 2 sits at position 1. Each mark
                // covers a range of one item, so marking one group does not clear another that the
                // chart also shows.
                const ui::UINT at = ui::UINT(groups->GetMenuItemCount() - 1);
                groups->CheckMenuRadioItem(at, at, at, ui::MF_BYPOSITION);
            }
        }
        if (groups->GetMenuItemCount() == 0)
            groups->AppendMenu(ui::MF_STRING, kNoMaGroup, "无均线");
    }
    if (ui::Menu* unions = FindSubMenuByText(*menu, "指标图选择")) {
        std::vector<std::string> names = host->TechUnionNames();
        // The default combination is written when it is missing, and the names are read again so
        // that the menu follows the stored list. OnTechUnionCommand works from that list by index.
        if (std::find(names.begin(), names.end(), kDefaultCombinationName) == names.end()) {
            host->WriteTechUnion(kDefaultCombinationName, kDefaultCombinationValue);
            names = host->TechUnionNames();
        }
        FillIndicatorCombinationMenu(unions, names);
    }
}

// The menu shows at the cursor; the position of the click is not needed.
void CViewCutPage::BuildContextMenu(int code, int /*x*/, int /*y*/) {
    // A true result means the frame has dealt with the menu itself, so nothing is loaded here.
    if (GetHost()->ShowFrameMenu(this)) return;
    ui::UINT id;
    // The general menu is for a page that stands alone; a pane of a split gets the page menu even
    // when the general one is asked for. The finance menu is considered only for other codes.
    if (code == int(kGeneralPageMenuId))
        id = IsSplitPane() ? kPageMenuId : kGeneralPageMenuId;
    else
        id = role_ == PageRole::kFinance ? kFinancePageMenuId : kPageMenuId;
    LoadedMenu loaded;
    if (!loaded.Load(GetMarketMenuId(id)) || !loaded.popup) return;
    ui::Menu* menu = loaded.popup;
    FillBlockSubMenu(menu);

    // The kind's third hex digit decides: 0x312 & 0xF00 is 0x300 and counts as a user block, 0x412
    // does not. A table with rows that is no user block passes through this part unchanged.
    if (table_) {
        // A user block's rows can be removed, exported and filled from a file.
        const bool userBlock = (source_.kind & 0xF00) == 0x300;
        const int rows = table_->RowCount();
        // Found once, before anything is inserted. The three inserts for a filled user block share
        // this position, so the menu reads remove, export, import, and then the block list item.
        const int listAt = PositionOfCommand(*menu, kBlockListCommand);
        if (rows > 0 && userBlock) {
            std::string exportText = "导出";
            // The export item carries the title of the active page, or a general name for the own
            // block when there is none.
            CViewCutPage* active = GetHost()->GetActiveCutPage(this);
            exportText += active ? active->GetTitleText() : std::string("自选板块");
            if (listAt >= 0) {
                const ui::UINT at = ui::UINT(listAt);
                menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kImportBlockCommand,
                                 "从文件导入...");
                menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kExportBlockCommand,
                                 exportText);
                menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kRemoveFromBlockCommand,
                                 "从板块中删除");
            }
            menu->DeleteMenu(kAddToBlockCommand, ui::MF_BYCOMMAND);
        } else if (rows == 0) {
            // An empty table offers the import in place of the block list. The insert comes first
            // because its position was taken from the item that is deleted next.
            if (listAt >= 0)
                menu->InsertMenu(ui::UINT(listAt), ui::MF_BYPOSITION | ui::MF_STRING,
                                 kImportBlockCommand, "从文件导入...");
            menu->DeleteMenu(kBlockListCommand, ui::MF_BYCOMMAND);
        }
    }
    if (role_ == PageRole::kDetail) {
        const int pos = FindMenuItemByText(*menu, "批量加入板块", false, false);
        if (pos >= 0) menu->DeleteMenu(ui::UINT(pos), ui::MF_BYPOSITION);
    }
    const ReportGridKind grid = table_ ? table_->GridKind() : ReportGridKind::kOther;
    if (code == int(kGeneralPageMenuId)) {
        InsertGridItems(menu, grid, kGeneralGridItemsAt);
    } else if (!table_ || !table_->ShowsDisplayFields()) {
        // The entry just above the display fields item goes with it. The test for > 0 covers both
        // "not found" (-1) and position 0, which has nothing above. Since that deletion moves the
        // item up, the item itself is deleted by id.
        const int fields = FindMenuItemByText(*menu, "设置显示字段...", false, false);
        if (fields > 0) menu->DeleteMenu(ui::UINT(fields - 1), ui::MF_BYPOSITION);
        menu->DeleteMenu(kDisplayFieldsCommand, ui::MF_BYCOMMAND);
        if (grid == ReportGridKind::kIntensity || grid == ReportGridKind::kTechSort) {
            // Positions 10 here and 9 below count the menu after the deletions above, so these
            // steps cannot change places with them.
            InsertGridItems(menu, grid, kPageGridItemsAt);
        } else if (grid != ReportGridKind::kPhase && menu->GetMenuItemCount() > 9) {
            menu->DeleteMenu(9, ui::MF_BYPOSITION);
        }
        // This kind has already lost the item at position 9, which must happen before the day
        // items at position 3 shift the rest down. The kind can only come from a table, so table_
        // is set here.
        if (grid == ReportGridKind::kHistoryOrders) {
            // Read back to front: 前一日, [后一日,] 选择日期, separator.
            const ui::UINT at = std::min(kHistoryDayItemsAt, ui::UINT(menu->GetMenuItemCount()));
            menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_SEPARATOR, 0, "");
            menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kChooseDayCommand, "选择日期");
            if (table_->HasLaterDay())
                menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kLaterDayCommand, "后一日");
            menu->InsertMenu(at, ui::MF_BYPOSITION | ui::MF_STRING, kEarlierDayCommand, "前一日");
        }
    }
    AdjustOwnBlockItem(menu);
    {
        // The resource's own unit entry is taken out in every case; the block below adds a window
        // sub-menu, under another caption, just for pages that qualify.
        const int pos = FindMenuItemByText(*menu, "单元操作", false, false);
        if (pos >= 0) menu->DeleteMenu(ui::UINT(pos), ui::MF_BYPOSITION);
    }
    if (!IsCombinedPage() && IsSplitPane() && !TestViewStyle(kViewStyleUnitMenu) &&
        GetPublicData()->TestStyleFlag(2)) {
        menu->AppendMenu(ui::MF_SEPARATOR);
        ui::Menu units;
        if (units.LoadMenu(kUnitOperationsMenuId) && units.GetSubMenu(0)) {
            // The handle is kept before the pop-up is removed from its bar, as it could not be
            // reached through the bar afterwards. Removing, unlike deleting, leaves the pop-up
            // alive, so it outlives the local bar.
            const ui::HMENU unitPopup = units.GetSubMenu(0)->m_hMenu;
            units.RemoveMenu(0, ui::MF_BYPOSITION);  // the page menu owns it from here
            menu->AppendMenu(ui::MF_POPUP, std::uintptr_t(unitPopup), "窗口操作");
        }
        ui::Menu insert;
        if (insert.CreatePopupMenu()) {
            // Filled while the local object still holds the handle. Detach then gives the handle
            // up to the page menu, so the local object does not destroy it at the end of the
            // scope.
            BuildInsertContentMenu(&insert);
            menu->AppendMenu(ui::MF_POPUP, std::uintptr_t(insert.Detach()), "插入内容");
        }
    }
    ui::Point at;
    ui::GetCursorPos(&at);
    menu->TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, GetHost()->MenuOwner(this));
}

// Returns 1 when the click was dealt with here, by the frame or by the page menu, and 0 when this
// page has no menu for it. The x and y serve to find what lies under the click; the menu itself
// opens at the cursor.
int CViewCutPage::ShowChartMenu(int code, int x, int y, int reserved) {
    CutPageHost* host = GetHost();
    if (!region_ || (region_->GetRegionStyle() & kRegionStyleHistoryReview)) {
        // The finance figures are no chart: their page shows its page menu as an empty page does.
        if (role_ == PageRole::kReport || role_ == PageRole::kDetail || role_ == PageRole::kFinance) {
            BuildContextMenu(code, x, y);
            return 1;
        }
        return 0;
    }
    if (host->ShowFrameMenu(this)) return 1;
    const ui::Point logical = objects_->ToLogical(ui::Point{x, y});
    const bool rightPanel = role_ == PageRole::kRightPanel;
    // An id of -1 means no menu so far. The flags record which edits the chosen menu needs, so
    // that the switch only decides and the work is done in one place after loading.
    int id = -1;
    bool takePopup = true, indicators = false, indexMark = false, regionUpdate = false;
    if (rightPanel && TestViewStyle(kViewStyleRightPanelTabs)) {
        id = int(kRightPanelTabMenuId);
    } else {
        switch (viewType_) {
            case 17:
                id = region_->GetContextMenuId(code, logical);
                // For this view type the loaded bar itself is tracked instead of its first pop-up,
                // and all the edits below are skipped.
                takePopup = false;
                break;
            case 3:
                id = region_->GetContextMenuId(code, logical);
                if (id == -1 && rightPanel) id = int(kRightPanelMenuId);
                regionUpdate = true;
                break;
            case 15:
                // Here a right panel gets its own menu without asking the region; for type 3 the
                // region is asked first and the panel menu is the fallback.
                id = rightPanel ? int(kRightPanelMenuId) : region_->GetContextMenuId(code, logical);
                regionUpdate = true;
                break;
            case 4:
            case 5:
                id = region_->GetContextMenuId(code, logical);
                // The region's area menu is not shown for these types; the result 0 leaves the
                // click unhandled.
                if (id == int(kRegionAreaMenuId)) return 0;
                if (id == -1 && rightPanel && viewType_ == 4) id = int(kRightPanelMenuId);
                indicators = true;
                break;
            case 6:
            case 7:
            case 8:
            case 9:
                id = int(kIndexChartMenuId);
                indexMark = true;
                break;
            default: {
                // Other view types have no chart menu of their own and pass the click to the
                // active page. The comparison with this page prevents endless recursion.
                CViewCutPage* active = host->GetActiveCutPage(this);
                if (active && active != this && active->m_hWnd)
                    return active->ShowChartMenu(code, x, y, reserved);
                return 0;
            }
        }
    }
    if (id == -1) return 0;
    LoadedMenu loaded;
    if (!loaded.Load(GetMarketMenuId(ui::UINT(id)))) return 0;
    ui::Menu* menu = takePopup ? loaded.popup : &loaded.bar;
    if (!menu) return 0;
    if (takePopup) {
        // The axis entries go in before the region checks the chosen ones.
        FillStarAxisMenus(menu);
        if (regionUpdate) region_->UpdateMenu(menu);
        if (indicators) AppendIndicatorMenus(menu);
        // The id to check is the page's distance from the first index kind: if the low 16 bits of
        // the word are kKindIndexFirst + 2, item 28467 is marked.
        if (indexMark)
            menu->CheckMenuItem(
                kIndexPageFirst + ui::UINT((source_.word & 0xFFFF) - kKindIndexFirst),
                ui::MF_BYCOMMAND | ui::MF_CHECKED);
        // The instrument information item is dropped where there is no instrument, for view type
        // 5, and for an index.
        if (source_.code.IsEmpty() || viewType_ == 5 || host->IsIndex(source_.code))
            menu->DeleteMenu(kInstrumentInfoCommand, ui::MF_BYCOMMAND);
        AdjustOwnBlockItem(menu);
        FillBlockSubMenu(menu);
    }
    ui::Point at;
    ui::GetCursorPos(&at);
    menu->TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, host->MenuOwner(this));
    return 1;
}

// Loads the variant meant for the flat list into the caller's bar, which owns it. False means that
// the view type has no such menu or that loading failed. Block entries are filled for types 4 to
// 9, indicator entries for 4 and 5 alone.
bool CViewCutPage::LoadObjectKindMenu(ui::Menu* bar) {
    ui::UINT id;
    switch (viewType_) {
        case 1:
        case 2:
            id = kListFlatMenuId;
            break;
        case 3:
            id = kTrendFlatMenuId;
            break;
        case 4:
        case 5:
            id = kKLineFlatMenuId;
            break;
        case 6:
        case 7:
        case 8:
        case 9:
            id = kIndexFlatMenuId;
            break;
        default:
            return false;
    }
    if (!bar->LoadMenu(id) || !bar->GetSubMenu(0)) return false;
    ui::Menu* menu = bar->GetSubMenu(0);
    if (viewType_ >= 4 && viewType_ <= 9) FillBlockSubMenu(menu);
    if (viewType_ == 4 || viewType_ == 5) AppendIndicatorMenus(menu);
    return true;
}

// Returns null when the region took the click, when its own menu was shown, or when the page has
// no flat menu; count is zeroed first so that it agrees with those exits. Otherwise the pointer
// leads into flatMenu_ and holds until the next call refills it.
const OutMenuInfo* CViewCutPage::GetMenuItemList(ui::Point point, int* count) {
    if (count) *count = 0;
    if (region_) {
        const ui::Point logical = objects_->ToLogical(point);
        // The region receives a whole right click in its natural order, so it knows what lies
        // under the point before it is asked for a menu. If it handles the button-up, there is
        // nothing left to list.
        region_->OnMouseMove(0, logical);
        region_->OnRButtonDown(ui::MK_RBUTTON, logical);
        if (region_->OnRButtonUp(0, logical)) return nullptr;
        const int id = region_->GetContextMenuId(0, logical);
        LoadedMenu own;
        if (id != -1 && own.Load(ui::UINT(id)) && own.popup) {
            ui::Point at;
            ui::GetCursorPos(&at);
            own.popup->TrackPopupMenu(ui::TPM_RIGHTBUTTON, at.x, at.y, GetHost()->MenuOwner(this));
            if (GetTopCutPage()->m_hWnd) GetTopCutPage()->SetFocus();
            return nullptr;
        }
    }
    flatMenu_.clear();
    ui::Menu bar;
    if (!LoadObjectKindMenu(&bar)) return nullptr;
    // The items show the states the commands have now, as the menu would when it opens.
    if (ui::Window* owner = GetHost()->MenuOwner(this))
        ui::UpdateMenuCmdUI(owner, bar.GetSubMenu(0)->m_hMenu, true, true);
    // Runs after the command update, so the collected entries carry the enabled and checked states
    // just set.
    CollectMenuEntries(&flatMenu_, bar.GetSubMenu(0), 0, false);
    if (count) *count = int(flatMenu_.size());
    return flatMenu_.data();
}

// Ids outside the six cases return early, which keeps the table index further down between 0 and
// 3.
void CViewCutPage::OnDetailCommand(ui::UINT id) {
    switch (id) {
        case 28402:
            ShowTickDetail(nullptr);
            return;
        case 28407:
            ShowPriceTable(nullptr);
            return;
        case 28403:
        case 28404:
        case 28405:
        case 28406:
            break;
        default:
            return;
    }
    // The lower chart belongs to the intraday region of this page (or of the page a right
    // panel serves).
    CViewCutPage* target = role_ == PageRole::kRightPanel ? partner_ : this;
    if (!target || !target->region_ || target->viewType_ != 3) return;
    if (target->region_->GetRegionStyle() & kRegionStyleTickChart) {
        ui::MessageBox(m_hWnd, "分笔成交图不能切换,请在分时走势下切换。", std::string(), ui::MB_OK);
        return;
    }
    static const int kLowerCharts[] = {48, 50, 49, 51};  // 28403 .. 28406
    // The kinds do not follow the order of the ids: 28404 gives 50 and 28405 gives 49.
    const int kind = kLowerCharts[id - 28403];
    target->region_->SetLowerChartKind(kind);
    // The page's source keeps the same kind as the region, so the two do not disagree about the
    // lower chart.
    target->source_.kind = kind;
    if (target->m_hWnd) target->Invalidate(false);
}

void CViewCutPage::OnUpdateDetailCommand(ui::CmdUI* cmd) {
    if (cmd->m_nID == 28402 || cmd->m_nID == 28407) cmd->Enable(source_.word != kKindNoDetail);
}

void CViewCutPage::OnRegionCommand(ui::UINT id) {
    if (region_) region_->OnCommand(id);
}

void CViewCutPage::OnCommonIndicatorCommand(ui::UINT id) {
    // The indicators belong to the chart of the frame's instrument.
    CViewCutPage* chart = GetHost()->InstrumentFramePage(this);
    // The chart page runs this same method and makes the same test; when it finds itself, the
    // forwarding ends there.
    if (chart && chart != this && chart->m_hWnd) {
        chart->OnCommonIndicatorCommand(id);
        return;
    }
    if (id == kCommonIndicatorSettings) {
        GetHost()->OpenSystemSettings(kSystemSettingsPage);
        return;
    }
    if (region_) region_->OnCommand(id);
}

void CViewCutPage::OnTechUnionCommand(ui::UINT id) {
    const std::vector<std::string> names = GetHost()->TechUnionNames();
    // The id carries just an index into the names as they are now. A negative result means that it
    // matches no combination, and the command is dropped.
    const int index = IndicatorCombinationIndex(int(id), int(names.size()));
    if (index >= 0) GetHost()->SendCompileDragData(kDragTechUnion, names[size_t(index)]);
}

void CViewCutPage::OnMaGroupCommand(ui::UINT id) {
    if (id >= kNoMaGroup) return;
    // Reverses the numbering of the menu: 29236 - 29233 is 3, giving "ma3" and, after the next
    // line, "MA3". The group is looked up again before sending, as it may have gone since the menu
    // was built.
    std::string name = MaGroupName(int(id - kMaGroupFirst));
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (GetHost()->HasMaGroup(name)) GetHost()->SendCompileDragData(kDragMaGroup, name);
}

void CViewCutPage::OnPanelCommand(ui::UINT id) {
    // The right panel shows the panel; the chart passes the command to its right panel.
    if (role_ == PageRole::kRightPanel) {
        SelectRightPanel(region_.get(), int(id));
        return;
    }
    // A page that is its own partner would send the command back to itself, so it stops here, as
    // does one whose partner has no window.
    if (!partner_ || partner_ == this || !partner_->m_hWnd) return;
    if (id != kCostDistributionCommand) {
        partner_->SendMessage(ui::WM_COMMAND, id, 0);
        return;
    }
    // The cost distribution: drawn over this chart when the options say so, else the
    // partner's panel when it offers one; the chart's scale follows either way.
    uint64_t& options = GetPublicData()->chartOptions;
    // Tabs hold their command id as their data, so the lookup tells whether the partner offers
    // this panel. Without such a tab nothing is sent, but the shown bit is still set and the chart
    // repainted.
    if (!(options & kChartOptionCostOnChart)) {
        const CTavCoolTab* strip = partner_->tabStrip_.get();
        if (strip && strip->FindTabByData(reinterpret_cast<void*>(uintptr_t(id))) >= 0)
            partner_->SendMessage(ui::WM_COMMAND, id, 0);
    }
    options |= kChartOptionCostShown;
    if (m_hWnd) Invalidate(false);
}

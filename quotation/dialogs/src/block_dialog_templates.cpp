// The dialog templates of the block dialogs, the selections and the common tab pages.
#include "dialogs/block_dialog_ids.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/styles.h"

namespace {

using ui::IDC_STATIC;
using ui::IDCANCEL;
using ui::IDOK;

// Passed as the remove argument, never as a style: the bit is taken out of the control's style,
// and the dialog has to show the control itself when it wants it.
constexpr std::uint32_t kHidden = ui::WS_VISIBLE;  // taken away: created invisible
// Report rows without a header. LVS_SHOWSELALWAYS keeps the selection visible when the focus moves
// to a button that acts on the selected rows.
constexpr std::uint32_t kListStyle = ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SHOWSELALWAYS |
                                     ui::WS_BORDER | ui::WS_TABSTOP;
constexpr std::uint32_t kReportStyle = ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::WS_BORDER | ui::WS_TABSTOP;

ui::DialogItemTemplate List(int id, int x, int y, int cx, int cy, std::uint32_t style,
                            std::uint32_t remove = 0) {
    return ui::Control("", id, ui::WC_LISTVIEW, style, x, y, cx, cy, 0, remove);
}

// Sizes are in dialog units, which scale with the font set here, so changing face or size resizes
// all templates built on it. A child template replaces the default style outright instead of
// adding to it.
ui::DialogTemplate Base(ui::UINT id, const char* caption, int cx, int cy, bool child = false) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "宋体";
    t.pointSize = 9;
    if (child) t.style = ui::kChildDialogStyle;
    return t;
}

// Three columns: categories at 7 to 103, blocks above instruments at 109 to 281, buttons from 288.
// The block list ends at 22 + 86 = 108 and the instruments start at 114; UpdateControls moves that
// lower edge when it hides the instruments. The keyboard hint and the hidden header label share
// the place 109, 216, so only one of them can be shown at a time. The confirm button starts
// disabled and UpdateControls enables it.
ui::DialogTemplate BlockManager() {
    ui::DialogTemplate t = Base(kBlockManagerTemplate, "加入到板块", 352, 236);
    t.items = {
        List(kIdCategoryList, 7, 7, 96, 204, kListStyle | ui::LVS_SINGLESEL),
        ui::PushButton("新建分类", kIdNewCategory, 7, 214, 46, 14),
        ui::PushButton("删除分类", kIdDeleteCategory, 57, 214, 46, 14),
        ui::EditText(kIdBlockTitle, 109, 7, 172, 12, ui::ES_READONLY | ui::ES_AUTOHSCROLL),
        List(kIdBlockList, 109, 22, 172, 86, kListStyle | ui::LVS_SINGLESEL),
        List(kIdInstrumentList, 109, 114, 172, 97, kListStyle),
        ui::LText("指定字段分组:", kIdHeaderLabel, 109, 216, 52, 8, 0, kHidden),
        ui::ComboBoxItem(kIdHeaderCombo, 163, 214, 80, 100, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, kHidden),
        ui::PushButton("新建板块", kIdNewBlock, 288, 7, 58, 14, 0, kHidden),
        ui::PushButton("板块改名", kIdRenameBlock, 288, 24, 58, 14, 0, kHidden),
        ui::PushButton("清空板块", kIdClearBlock, 288, 41, 58, 14, ui::WS_DISABLED),
        ui::PushButton("删除板块", kIdDeleteBlock, 288, 58, 58, 14, ui::WS_DISABLED, kHidden),
        ui::PushButton("移动到...", kIdMoveMenu, 288, 75, 58, 14, ui::WS_DISABLED, kHidden),
        ui::PushButton("板块向导", kIdBlockWizard, 288, 92, 58, 14, 0, kHidden),
        ui::PushButton("增加代码", kIdAddInstruments, 288, 114, 58, 14, 0, kHidden),
        ui::PushButton("删除代码", kIdDeleteInstruments, 288, 131, 58, 14),
        ui::PushButton("指定抬头->", kIdHeaderSettings, 288, 148, 58, 14, 0, kHidden),
        ui::PushButton("存为1.5格式", kIdSaveOldFormat, 288, 165, 58, 14, 0, kHidden),
        ui::DefPushButton("确定", IDOK, 288, 180, 58, 14, ui::WS_DISABLED),
        ui::PushButton("关闭", IDCANCEL, 288, 197, 58, 14),
        ui::LText("可直接从键盘输入品种增加代码", kIdKeyboardHint, 109, 216, 172, 10),
    };
    return t;
}

// The first radio button carries WS_GROUP and the second does not, so they form one group and
// switch each other off. The note covers the same row from 10 to 190 and starts hidden; showing it
// calls for hiding the buttons.
ui::DialogTemplate NewBlock() {
    ui::DialogTemplate t = Base(kNewBlockTemplate, "新建名称", 200, 84);
    t.items = {
        ui::LText("请输入新的名称：", IDC_STATIC, 10, 10, 120, 10),
        ui::EditText(kIdNewName, 10, 24, 180, 13, ui::ES_AUTOHSCROLL),
        ui::AutoRadioButton("新建自选", kIdNewOwnKind, 10, 42, 60, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("新建板块", kIdNewPlainKind, 80, 42, 60, 10),
        ui::LText("注意:自选股必须以\"自选\"二字打头。", kIdNewNameNote, 10, 42, 180, 10, 0, kHidden),
        ui::DefPushButton("确认", IDOK, 84, 62, 50, 14),
        ui::PushButton("取消", IDCANCEL, 140, 62, 50, 14),
    };
    return t;
}

// An ampersand in a caption marks the next character as the access key, so Alt+1 and Alt+2 choose
// the operands and Alt+C starts the calculation. The result list starts hidden. It spells out its
// styles and leaves out LVS_SHOWSELALWAYS, so its selection is not drawn while another control has
// the focus.
ui::DialogTemplate BlockCalculation() {
    ui::DialogTemplate t = Base(kBlockCalculationTemplate, "板块组合计算", 300, 220);
    t.items = {
        ui::PushButton("选择组合&1", kIdCalcChooseFirst, 8, 8, 60, 14),
        ui::LText("请选择...", kIdCalcFirstName, 74, 11, 132, 10),
        ui::ComboBoxItem(kIdCalcOperation, 8, 28, 60, 80, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL),
        ui::PushButton("选择组合&2", kIdCalcChooseSecond, 8, 48, 60, 14),
        ui::LText("请选择...", kIdCalcSecondName, 74, 51, 132, 10),
        ui::PushButton("开始计算(&C)", kIdCalcRun, 224, 8, 68, 14),
        ui::PushButton("删除品种(&D)", kIdCalcRemove, 224, 28, 68, 14),
        ui::PushButton("加到板块(&A)", kIdCalcSave, 224, 48, 68, 14),
        ui::PushButton("关闭", IDCANCEL, 224, 198, 68, 14),
        ui::LText("计算结果：", kIdCalcStatus, 8, 70, 210, 10),
        List(kIdCalcResult, 8, 82, 210, 130,
             ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_NOCOLUMNHEADER | ui::WS_BORDER | ui::WS_TABSTOP, kHidden),
    };
    return t;
}

// The list asks for no LVS_REPORT, so it is created in icon view, and it stays hidden until the
// dialog shows it.
ui::DialogTemplate BlockBatch() {
    ui::DialogTemplate t = Base(kBlockBatchTemplate, "批量操作", 250, 200);
    t.items = {
        List(kIdBatchList, 8, 8, 170, 184, ui::WS_BORDER | ui::WS_TABSTOP, kHidden),
        ui::PushButton("加入到板块", kIdBatchAdd, 186, 8, 56, 14, ui::WS_DISABLED),
        ui::PushButton("全选中", kIdBatchTickAll, 186, 26, 56, 14),
        ui::PushButton("全不选", kIdBatchUntickAll, 186, 44, 56, 14),
        ui::PushButton("从板块中删除", kIdBatchRemove, 186, 62, 56, 14, 0, kHidden),
        ui::PushButton("关闭", IDCANCEL, 186, 178, 56, 14),
    };
    return t;
}

// FindIncludingBlocks replaces the caption with the instrument's name and code. Column headers
// stay visible here because OnInitDialog adds two titled columns.
ui::DialogTemplate BlockInclude() {
    ui::DialogTemplate t = Base(kBlockIncludeTemplate, "Dialog", 170, 190);
    t.items = {
        List(kIdIncludeList, 7, 7, 156, 146, ui::LVS_REPORT | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::LText("注：可双击查看板块行情", IDC_STATIC, 7, 158, 156, 10),
        ui::PushButton("刷新", kIdIncludeRefresh, 55, 170, 50, 14),
        ui::PushButton("关闭", IDCANCEL, 113, 170, 50, 14),
    };
    return t;
}

// The block list and the tree occupy the same rectangle, with the tree hidden at first, so one has
// to be hidden when the other is shown. The tab control is only a strip 14 units high: the lists
// are its siblings, not its children, and do not follow a tab by themselves.
ui::DialogTemplate StockSelection() {
    ui::DialogTemplate t = Base(kStockSelectionTemplate, "选择品种", 300, 220);
    // Added to the default style from Base, so that the user can resize this dialog by its border.
    t.style |= ui::WS_THICKFRAME;
    t.items = {
        ui::Control("", kIdSelectTabs, ui::WC_TABCONTROL, ui::WS_TABSTOP, 2, 2, 296, 14),
        List(kIdBlockList, 2, 20, 96, 176, kListStyle | ui::LVS_SINGLESEL),
        ui::Control("", kIdSelectTree, ui::WC_TREEVIEW,
                    ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS |
                        ui::WS_BORDER | ui::WS_TABSTOP,
                    2, 20, 96, 176, 0, kHidden),
        List(kIdInstrumentList, 102, 20, 196, 176, kListStyle | ui::LVS_SINGLESEL),
        ui::DefPushButton("确定", IDOK, 188, 202, 50, 14),
        ui::PushButton("取消", IDCANCEL, 246, 202, 50, 14),
    };
    return t;
}

// The list leaves out LVS_SINGLESEL, because a range may consist of several blocks.
ui::DialogTemplate RangeSelection() {
    ui::DialogTemplate t = Base(kRangeSelectionTemplate, "选择范围", 200, 230);
    t.items = {
        List(kIdBlockList, 7, 7, 186, 176, kListStyle),
        ui::LText("快键提示: Shift+A   清空选择", IDC_STATIC, 7, 188, 130, 10),
        ui::LText(" Ctrl+A   选择所有", IDC_STATIC, 7, 200, 130, 10),
        ui::DefPushButton("确定", IDOK, 87, 212, 50, 14),
        ui::PushButton("取消", IDCANCEL, 143, 212, 50, 14),
    };
    return t;
}

// Only the frame of the wizard: the pages are separate child templates, 300 by 200, which fit
// above the line at 222.
ui::DialogTemplate BlockWizard() {
    ui::DialogTemplate t = Base(kBlockWizardTemplate, "板块向导", 330, 250);
    t.items = {
        ui::Control("", IDC_STATIC, ui::WC_STATIC, ui::SS_ETCHEDHORZ, 7, 222, 316, 2),
        ui::PushButton("上一步(&B)", kIdWizardBack, 108, 230, 50, 14),
        ui::PushButton("下一步(&N)", kIdWizardNext, 162, 230, 50, 14),
        ui::DefPushButton("完成(&F)", IDOK, 216, 230, 50, 14),
        ui::PushButton("取消", IDCANCEL, 273, 230, 50, 14),
    };
    return t;
}

// With LVS_SORTASCENDING a new row goes to its sorted place and not to the end, so code that adds
// one has to use the index the insertion returns.
ui::DialogTemplate WizardBlockPage() {
    ui::DialogTemplate t = Base(kBlockWizardBlockPageTemplate, "", 300, 200, true);
    t.items = {
        List(kIdCategoryList, 0, 0, 110, 170, kListStyle | ui::LVS_SINGLESEL),
        List(kIdBlockList, 116, 0, 184, 170,
             kListStyle | ui::LVS_SINGLESEL | ui::LVS_SORTASCENDING | ui::LVS_EDITLABELS),
        ui::LText("板块：", IDC_STATIC, 0, 180, 26, 10),
        ui::EditText(kIdWizardBlockName, 28, 178, 170, 13, ui::ES_AUTOHSCROLL | ui::WS_DISABLED),
        ui::PushButton("新建板块", kIdWizardNewBlock, 206, 177, 60, 14),
    };
    return t;
}

// A combo box's height includes its dropped list, so 120 and 160 are not the height of the closed
// field. The move button ids also occur in CommonTabs; ids have to be unique only within one
// dialog.
ui::DialogTemplate WizardStockPage() {
    ui::DialogTemplate t = Base(kBlockWizardStockPageTemplate, "", 300, 200, true);
    // LBS_NOTIFY lets the dialog hear of clicks and double clicks. No sort style is asked for,
    // since the up and down buttons need an order the user can set.
    constexpr std::uint32_t kBox = ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;
    t.items = {
        ui::LText("市场", IDC_STATIC, 0, 2, 20, 10),
        ui::ComboBoxItem(kIdWizardMarket, 22, 0, 60, 120, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL),
        ui::LText("分类", IDC_STATIC, 88, 2, 20, 10),
        ui::ComboBoxItem(kIdWizardSubType, 110, 0, 80, 160, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL),
        ui::ComboBoxItem(kIdWizardFindMode, 0, 18, 48, 60, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL),
        ui::EditText(kIdWizardFilter, 52, 18, 84, 13, ui::ES_AUTOHSCROLL),
        ui::PushButton("过滤", kIdWizardApplyFilter, 140, 18, 36, 14),
        ui::LText("查找数据", IDC_STATIC, 0, 36, 60, 10),
        ui::ListBoxItem(kIdWizardFound, 0, 48, 120, 150, kBox),
        ui::PushButton("添加(&A) ->", kIdMoveOne, 124, 54, 58, 14),
        ui::PushButton("全部添加(&B)->", kIdMoveAll, 124, 72, 58, 14),
        ui::PushButton("<- 删除(&D)", kIdMoveBack, 124, 96, 58, 14),
        ui::PushButton("<- 全部删除(&R)", kIdMoveAllBack, 124, 114, 58, 14),
        ui::PushButton("上移(&U)", kIdMoveUp, 124, 144, 58, 14),
        ui::PushButton("下移(&D)", kIdMoveDown, 124, 162, 58, 14),
        ui::LText("选择数据", IDC_STATIC, 186, 36, 60, 10),
        ui::ListBoxItem(kIdWizardChosen, 186, 48, 114, 150, kBox),
    };
    return t;
}

// The hidden group combo box and the list of chosen tabs both start at 189, 19, so the list has to
// make room before the combo box can be shown.
ui::DialogTemplate CommonTabs() {
    ui::DialogTemplate t = Base(kCommonTabsTemplate, "定义常用TAB页", 300, 210);
    t.items = {
        ui::LText("可用的TAB页：", kIdTabTreeLabel, 7, 7, 110, 10),
        ui::Control("", kIdTabTree, ui::WC_TREEVIEW,
                    ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS |
                        ui::WS_BORDER | ui::WS_TABSTOP,
                    7, 19, 110, 164),
        ui::PushButton("添加(&A) ->", kIdMoveOne, 123, 40, 60, 14),
        ui::PushButton("<- 删除(&R)", kIdMoveBack, 123, 60, 60, 14),
        ui::PushButton("<- 全部删除(&S)", kIdMoveAllBack, 123, 80, 60, 14, 0, kHidden),
        ui::PushButton("全部添加(&B)->", kIdMoveAll, 123, 100, 60, 14, 0, kHidden),
        ui::PushButton("上移(&U)", kIdMoveUp, 123, 120, 60, 14, 0, kHidden),
        ui::PushButton("下移(&D)", kIdMoveDown, 123, 140, 60, 14, 0, kHidden),
        ui::PushButton("TAB属性", kIdTabProperties, 123, 160, 60, 14, ui::WS_DISABLED, kHidden),
        ui::LText("已选择的TAB页：", kIdTabChosenLabel, 189, 7, 104, 10),
        ui::ComboBoxItem(kIdTabGroups, 189, 19, 104, 100, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, kHidden),
        ui::ListBoxItem(kIdTabChosen, 189, 19, 104, 164, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::PushButton("还原", kIdTabRestore, 7, 190, 50, 14, 0, kHidden),
        ui::PushButton("新建", kIdTabNewGroup, 61, 190, 50, 14, 0, kHidden),
        ui::DefPushButton("确认", IDOK, 187, 190, 50, 14),
        ui::PushButton("取消", IDCANCEL, 243, 190, 50, 14),
    };
    return t;
}

}  // namespace

void RegisterBlockDialogTemplates(ui::ResourceModule* module) {
    if (!module) return;
    // Each entry is a function without parameters that returns a finished template, which lets one
    // loop call them all. A builder left out of this list still compiles, but its template is not
    // registered here.
    for (auto make : {BlockManager, NewBlock, BlockCalculation, BlockBatch, BlockInclude, StockSelection,
                      RangeSelection, BlockWizard, WizardBlockPage, WizardStockPage, CommonTabs})
        ui::AddDialogTemplate(module, make());
}

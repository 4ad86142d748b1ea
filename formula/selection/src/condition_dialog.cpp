/*
 * Runs a stock screening dialog: a tree offers formulas, saved combined conditions and market data
 * columns, and the panel beside it turns the choice into a request for the host window. A tree
 * selection arrives as a window message, sets the current kind and decides which controls show;
 * Run then reads that kind and the controls into one request and sends its address to the host.
 * Progress and completion come back through the same host message that carried the request,
 * collecting hits until the end writes them as block files. The request, ranges and conditions are
 * members of the dialog, so they have to stay in place while a run is going. In ranking mode the
 * combined conditions are neither loaded nor stored.
 */
#include "selection/condition_dialog.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <mutex>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/block_file.h"
#include "common/comm_binding.h"
#include "common/stock_user_info.h"
#include "common/text_helpers.h"
#include "common/ui/dialog_head.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_browser.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "selection/alarm_manager.h"
#include "selection/indicator_lines.h"
#include "selection/range_dialog.h"
#include "selection/selection_texts.h"
#include "selection/union_editor.h"
#include "selection/union_file.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace selection {

namespace {

// The run and close buttons carry IDOK and IDCANCEL, so Enter and Esc reach them through the
// standard dialog handling. The progress id has no entry in the template, because OnInitDialog
// creates that window itself.
enum ConditionControl : int {
    kIdChooser = 1080,
    kIdCaption = 1023,
    kIdPeriodLabel = 1590,
    kIdPeriod = 1194,
    kIdLineLabel = 1812,
    kIdLine = 1351,
    kIdOperator = 1465,
    kIdFirstValue = 1258,
    kIdAnd = 1805,
    kIdSecondValue = 1278,
    kIdBetween = 7015,
    kIdConditionCaption = 7016,
    kIdCombinedFrame = 7028,
    kIdPanelFrame = 7029,
    kIdCombinedText = 7030,
    kIdProgress = 1000,
    kIdNote = 7117,
    kIdEditFormula = 7025,
    kIdEditParams = 7024,
    kIdNotes = 1393,
    kIdNewUnion = 1396,
    kIdModifyUnion = 1395,
    kIdFind = 7003,
    kIdRun = IDOK,
    kIdRange = 1156,
    kIdToBlock = 1811,
    kIdClose = IDCANCEL,
    kIdUpdateQuotes = 1813,
};

// Dialog units, converted in OnInitDialog. The bar spans 112 to 122 vertically, which fits the gap
// between the panel frame ending at 107 and the note starting at 126.
constexpr int kProgressLeft = 154, kProgressTop = 112, kProgressWidth = 259, kProgressHeight = 10;
// These four values are the wParam of kMsgTreeSelection and say what lParam points to: a formula,
// a combined condition's value, a plain tree record, or a formula to open for editing.
constexpr WPARAM kChoiceFormula = 0x800000;
constexpr WPARAM kChoiceCombined = 0x8000000;
constexpr WPARAM kChoiceItem = 7;
constexpr WPARAM kChoiceEdit = 2;
constexpr UINT kTreeEditCommand = 32781;
constexpr int kUnionImage = 9;
constexpr int kUnionRootImage = 27;
constexpr int kDataRootImage = 3;
// The two root codes share kind_ with the formula kinds 1, 2, 4 and 8, so a new code must not
// collide with those.
constexpr int kUnionRootCode = 17;
constexpr int kDataRootCode = 18;
// Marks that nothing runnable is chosen; Run refuses to start while kind_ holds it.
constexpr int32_t kNoKind = INT32_MIN;
constexpr WPARAM kRunWithName = 2;
constexpr WPARAM kAskRanges = 3;
constexpr WPARAM kDragShowResult = 0x1005;
constexpr WPARAM kDragSelectFormula = 0x1002;
constexpr WPARAM kHostBlockChooser = 1;
constexpr WPARAM kHostFinalDestroy = 20;
constexpr int kCommRecordKind = 32;
constexpr uint16_t kAnswerQuoteUpdate = 0x8001;
constexpr uint16_t kAnswerHistory = 0x0201;

// The section and key texts are looked up literally in the profile, so changing one makes the
// dialog miss settings saved under the old text and fall back to its defaults.
constexpr char kSection[] = "选股-时间-股票范围-选项";
constexpr char kKeyFolder[] = "选股结果路径";
constexpr char kKeyTime[] = "时间";
constexpr char kKeyRanges[] = "股票范围";
constexpr char kKeyOptions[] = "选项";
constexpr int kDefaultOptions = 64;
// Used both as the file name of the result block and as the name sent to the host afterwards, so
// the two have to stay the same.
constexpr char kResultBlockName[] = "条件选股";
constexpr char kRunText[] = "执行选股&Z";
constexpr char kAbortText[] = "中止选股&Z";
constexpr char kBadCondition[] = "请设置合理的条件!";
constexpr char kCaptionSelection[] = "选股";
constexpr char kDataNote[] = "选股在盘后下载的日线中进行，请确保数据完整!";
constexpr char kSeparatorEntry[] = "---------------";
constexpr int32_t kLeftOutColumns[] = {10047, 10058, 10068, 10073, 10074, 10125};
constexpr int32_t kPreferredColumn = 11151;

// ResetPanel hides these before a choice shows the ones it needs. A control added to the panel
// belongs here too, or it stays visible when another kind of entry is chosen.
constexpr int kPanelControls[] = {kIdPeriodLabel, kIdPeriod,     kIdLineLabel, kIdLine,
                                  kIdOperator,    kIdFirstValue, kIdAnd,       kIdSecondValue,
                                  kIdBetween,     kIdConditionCaption, kIdCaption, kIdCombinedText,
                                  kIdNewUnion,    kIdModifyUnion};
// Disabled during a run. The run button is left out on purpose, since it doubles as the abort
// button; the close button is in, because the host works from a request that lives inside this
// dialog.
constexpr int kRunLockedControls[] = {kIdChooser,  kIdEditFormula, kIdEditParams, kIdPeriod,
                                      kIdLine,     kIdOperator,    kIdRange,      kIdToBlock,
                                      kIdClose,    kIdFind,        kIdUpdateQuotes, kIdNotes,
                                      kIdNewUnion, kIdModifyUnion, kIdFirstValue, kIdSecondValue};

// The combined text box covers the same area as the period, line and operator rows, so the two
// sets must not be visible together; ResetPanel clears the area before either is shown.
DialogTemplate ConditionTemplate() {
    DialogTemplate t = DialogHead(CDlgCondition::kTemplateId, "筛选品种", kCentredModalStyle, 420, 214);
    const std::uint32_t list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const std::uint32_t combo = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    t.items = {
        Control("", kIdChooser, WC_TABCONTROL, WS_TABSTOP, 7, 7, 140, 200),
        Control("", kIdPanelFrame, WC_STATIC, SS_ETCHEDFRAME, 154, 7, 259, 100),
        LText("说明", kIdCaption, 160, 13, 248, 9),
        LText("分析周期", kIdPeriodLabel, 160, 30, 36, 9),
        Control("", kIdPeriod, WC_COMBOBOX, list, 200, 28, 70, 120),
        RText("指标线", kIdLineLabel, 160, 48, 36, 9),
        Control("", kIdLine, WC_COMBOBOX, list, 200, 46, 150, 120),
        LText("满足下面条件", kIdConditionCaption, 160, 64, 60, 9),
        Control("", kIdOperator, WC_COMBOBOX, list, 160, 76, 50, 120),
        Control("", kIdFirstValue, WC_COMBOBOX, combo, 214, 76, 64, 120),
        CText("与", kIdAnd, 280, 78, 12, 9),
        Control("", kIdSecondValue, WC_COMBOBOX, combo, 294, 76, 64, 120),
        LText("之间", kIdBetween, 362, 78, 20, 9),
        Control("", kIdCombinedFrame, WC_STATIC, SS_ETCHEDFRAME, 160, 26, 247, 76),
        Control("", kIdCombinedText, WC_EDIT,
                ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 160, 26, 247, 76),
        LText("", kIdNote, 154, 126, 259, 18),
        PushButton("修改公式&X", kIdEditFormula, 154, 150, 60, 14),
        PushButton("修改参数&C", kIdEditParams, 220, 150, 60, 14),
        PushButton("用法注释&Y", kIdNotes, 286, 150, 60, 14),
        PushButton("查找公式&F", kIdFind, 352, 150, 60, 14),
        PushButton("新建组合&N", kIdNewUnion, 154, 170, 60, 14),
        PushButton("修改组合&G", kIdModifyUnion, 220, 170, 60, 14),
        PushButton("设置&S...", kIdRange, 286, 170, 60, 14),
        PushButton("选入板块&B", kIdToBlock, 352, 170, 60, 14),
        PushButton("更新行情数据&U", kIdUpdateQuotes, 154, 192, 80, 14),
        DefPushButton(kRunText, kIdRun, 286, 192, 60, 14),
        PushButton("退出&T", kIdClose, 352, 192, 60, 14),
    };
    return t;
}

// Several dialogs may be constructed in one process, but the template is added to the library
// resources a single time.
void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), ConditionTemplate()); });
}

// Formula kinds are single bits; the two root codes 17 and 18 fail this test, which is how the
// value lists tell indicator lines from data columns.
bool IsFormulaKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

}  // namespace

// The base class receives just the template id here, so registering the template in the body is
// early enough as long as it precedes the creation of the window.
CDlgCondition::CDlgCondition(Window* parent, Mode mode, HWND host, std::string formulaName)
    : CTavBaseDialog(kTemplateId, parent), mode_(mode), host_(host), preselect_(std::move(formulaName)) {
    RegisterTemplate();
}

CDlgCondition::~CDlgCondition() = default;

// Falls back to the global host window when none was given. The result is 0 when there is no live
// host, which callers treat the same as a refused request.
LRESULT CDlgCondition::SendHost(WPARAM code, LPARAM lParam) {
    const HWND host = host_ != 0 ? host_ : GetHostWindow();
    if (host == 0 || !ui::IsWindow(host)) return 0;
    return ui::SendMessage(host, GetHostMessages().compileData, code, lParam);
}

void CDlgCondition::Show(int id, bool show) {
    Window* w = GetDlgItem(id);
    if (!w) return;
    w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (show) w->Invalidate();
}

// Returns early when the state already matches, which avoids needless repainting when a whole list
// of controls is switched.
void CDlgCondition::Enable(int id, bool enable) {
    Window* w = GetDlgItem(id);
    if (!w || w->IsWindowEnabled() == enable) return;
    w->EnableWindow(enable);
    // The control shows its new state at once.
    w->Invalidate();
}

void CDlgCondition::SetCaption(const char* text) {
    SetDlgItemText(kIdCaption, text);
    Show(kIdCaption, true);
}

// Loads the result folder, dates, ranges and option flags, and works without a profile by using
// the defaults passed to read.
void CDlgCondition::ReadProfile() {
    const base::AppProfile* profile = GetApplicationProfile();
    auto read = [profile](const char* key, const char* def) {
        return profile ? profile->GetProfileString(kSection, key, def) : std::string(def);
    };
    resultFolder_ = read(kKeyFolder, GetAppSubDirectory(kSubDirBlock).c_str());
    // WriteResultBlocks joins folder and file name directly, so the separator has to be present.
    if (!resultFolder_.empty() && resultFolder_.back() != '\\') resultFolder_ += '\\';
    CreateDirectoryPath(resultFolder_, true);
    std::vector<std::string> parts;
    // The value holds begin and end separated by a semicolon. With fewer than two parts the dates
    // in the request stay as they were, and an end date of 0 is replaced by today when a run
    // starts.
    if (SplitString(read(kKeyTime, ""), ";", &parts) >= 2) {
        request_.beginDate = std::atoi(parts[0].c_str());
        request_.endDate = std::atoi(parts[1].c_str());
    }
    ranges_.clear();
    std::vector<std::string> entries;
    SplitString(read(kKeyRanges, ""), ";", &entries);
    // An entry is a decimal code, a comma and a name: "4353,上证Ａ股" gives that name with code
    // 0x1101. Entries without a comma, or with nothing after it, are skipped.
    for (const std::string& entry : entries) {
        const size_t comma = entry.find(',');
        if (comma == std::string::npos || comma + 1 >= entry.size()) continue;
        ranges_.push_back({entry.substr(comma + 1), std::atoi(entry.substr(0, comma).c_str())});
    }
    // A run needs some range to scan, so a missing or wholly unusable setting falls back to two
    // default ranges.
    if (ranges_.empty()) {
        ranges_.push_back({"上证Ａ股", 0x1101});
        ranges_.push_back({"深证Ａ股", 0x1201});
    }
    request_.flags = uint16_t(profile ? profile->GetProfileInt(kSection, kKeyOptions, kDefaultOptions) : kDefaultOptions);
}

// Attaches the controls, loads the settings, fills the tree according to the mode and then makes a
// first selection. The controls must be attached before the selection, because showing a choice
// writes to them.
bool CDlgCondition::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    period_.SubclassDlgItem(kIdPeriod, this);
    line_.SubclassDlgItem(kIdLine, this);
    operator_.SubclassDlgItem(kIdOperator, this);
    first_.SubclassDlgItem(kIdFirstValue, this);
    second_.SubclassDlgItem(kIdSecondValue, this);
    combinedText_.SubclassDlgItem(kIdCombinedText, this);
    // The bar is a window class of its own, made over its place in the dialog.
    Rect bar(kProgressLeft, kProgressTop, kProgressLeft + kProgressWidth, kProgressTop + kProgressHeight);
    MapDialogRect(&bar);
    progress_.Create(WS_CHILD, bar, this, kIdProgress);
    // Period n sits at row n - 1, which is why the code below selects the daily period with
    // kSelPeriodDay - 1.
    for (int n = 1; n <= kSelPeriodCount; ++n) period_.AddString(GetPeriodName(n).c_str());
    ReadProfile();
    chooser_.SubclassFrom(kIdChooser, this);
    CTreeCtrlFormula& tree = chooser_.tree();
    tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    tree.SetImageList(FormulaImages(), TVSIL_NORMAL);
    CDlgFormulaMan* manager = GetFormulaManDialog();
    tree.SetOwner(manager);
    // Ranking sorts by the value of an indicator, so just the technical formulas are copied and no
    // special roots are added. UnionRoot therefore finds nothing in this mode, and the code that
    // depends on it backs out.
    if (mode_ == kRankingMode) {
        if (manager) tree.CopyTree(manager->FindTreeByKind(kFormulaTech), CTreeCtrlFormula::kCopyFromManager | CTreeCtrlFormula::kCopyClearFirst);
        Show(kIdToBlock, false);
    } else {
        if (manager) manager->CopyTreesInto(&tree, CTreeCtrlFormula::kCopyFromManager);
        tree.AddSpecialRoot(kUnionConditionRootName, kUnionRootImage, kUnionRootCode);
        tree.AddSpecialRoot(kCurrentSelectionRootName, kDataRootImage, kDataRootCode);
        // The union root must exist by now, since AddSavedCondition drops a condition for which it
        // finds no root.
        for (auto& condition : LoadUnionFile()) AddSavedCondition(std::move(condition));
        Show(kIdToBlock, true);
    }
    // Done before the first item is selected, so that a panel filled by the selection is not
    // hidden again.
    ResetPanel();
    progress_.ShowWindow(SW_HIDE);
    // The first leaf is chosen.
    HTREEITEM item = tree.GetRootItem();
    while (item && tree.GetChildItem(item)) item = tree.GetChildItem(item);
    if (item) tree.SelectItem(item);
    SetDlgItemText(kIdNote, kDataNote);
    if (!preselect_.empty()) {
        CMapVariabile* table = GetFormulaTable();
        // One name may exist under several kinds. They are tried in this order and the first that
        // holds a formula wins, so a name present as kinds 1 and 4 selects the one of kind 1.
        for (int kind : {1, 2, 4, 8}) {
            CValue* entry = nullptr;
            if (table && table->LookupFormula(preselect_, kind, &entry))
                if (CExpValue* held = HeldFormulaValue(entry); held && held->GetFormula()) {
                    tree.SelectFormula(held->GetFormula());
                    break;
                }
        }
    }
    return true;
}

// Looks the root up by name on each call instead of caching the handle; the result is null when
// the root was not added. The cast is there because tree() is not callable on a const chooser.
HTREEITEM CDlgCondition::UnionRoot() const {
    return const_cast<CExpTabCtrl&>(chooser_).tree().FindRootItem(kUnionConditionRootName);
}

// Takes ownership of the condition and wraps it in a value for the tree. Without a union root the
// condition is destroyed on return and null comes back.
HTREEITEM CDlgCondition::AddSavedCondition(std::unique_ptr<UnionSelCondition> condition) {
    HTREEITEM root = UnionRoot();
    if (!root || !condition) return nullptr;
    // Copied first, because the condition pointer is empty once release has handed the object to
    // the value.
    const std::string name = condition->name;
    auto value = std::make_unique<CExpValue>();
    value->AddFlag(kValueCondition);
    value->SetCondition(condition.release());
    HTREEITEM item = tree().AddValueItem(root, name, kUnionImage, value.get());
    // The tree was given the bare pointer, so the value is kept alive here. Moving the unique_ptr
    // does not move the object, and the tree's pointer stays valid.
    savedValues_.push_back(std::move(value));
    return item;
}

// Collects the conditions in tree order as borrowed pointers. An item without a condition yields a
// null slot, so positions in the result still match positions under the root.
std::vector<const UnionSelCondition*> CDlgCondition::SavedConditions() {
    std::vector<const UnionSelCondition*> slots;
    CTreeCtrlFormula& t = tree();
    HTREEITEM root = UnionRoot();
    for (HTREEITEM child = root ? t.GetChildItem(root) : nullptr; child; child = t.GetNextSiblingItem(child)) {
        CTreeGroup* record = t.RecordOf(child);
        const CExpValue* value = record ? record->value : nullptr;
        slots.push_back(value && value->IsCondition() ? value->GetCondition() : nullptr);
    }
    return slots;
}

void CDlgCondition::StoreUnionFile() {
    // Without the root (ranking mode) the saved conditions are not this dialog's to write.
    if (!UnionRoot()) return;
    selection::StoreUnionFile(SavedConditions());
}

// Clears the panel to a neutral state. The three formula buttons lie outside the panel, so they
// are disabled instead of hidden.
void CDlgCondition::ResetPanel() {
    for (int id : kPanelControls) Show(id, false);
    Show(kIdCombinedFrame, false);
    for (int id : {kIdEditFormula, kIdEditParams, kIdNotes}) Enable(id, false);
}

// Offers the first count names, capped by how many exist. The row number later becomes the
// comparison code in BuildSingleCondition, so the order of the names matters.
void CDlgCondition::FillOperators(int count) {
    operator_.ResetContent();
    int total = 0;
    const char* const* names = GetComparisonNames(&total);
    for (int i = 0; i < std::min(count, total); ++i) operator_.AddString(names[i]);
    operator_.SetCurSel(0);
}

// Rebuilds the operand lists and shows the second operand for the "between" operator. The operator
// control must already be shown, since its visibility is part of the test.
void CDlgCondition::RefreshValueLists() {
    const bool between = operator_.GetCurSel() == kSelBetween && operator_.IsWindowVisible();
    for (int id : {kIdAnd, kIdSecondValue, kIdBetween}) Show(id, between);
    first_.ResetContent();
    second_.ResetContent();
    // Data columns are compared with typed values, and an indicator with a single line has no
    // other line to compare with, so the lists stay empty in both cases.
    if (!IsFormulaKind(kind_) || line_.GetCount() < 2) return;
    for (int i = 0; i < line_.GetCount(); ++i) {
        // A line is not offered as its own operand: with lines A, B and C and B selected, the
        // lists hold A and C.
        if (i == line_.GetCurSel()) continue;
        first_.AddString(line_.GetLBText(i).c_str());
        second_.AddString(line_.GetLBText(i).c_str());
    }
}

// Sets up the panel for one formula and records its kind and name in single_. What depends on the
// controls is read later, in BuildSingleCondition.
void CDlgCondition::ShowFormula(CExpression* formula) {
    ResetPanel();
    kind_ = formula->GetKind();
    single_.kind = kind_;
    single_.formulaName = formula->GetName();
    FillOperators(6);
    Show(kIdPeriod, true);
    Show(kIdPeriodLabel, true);
    period_.SetCurSel(kSelPeriodDay - 1);
    switch (kind_) {
        case kFormulaTech: {
            SetCaption(mode_ == kRankingMode ? "按下面条件对指标进行排序:" : "选出技术指标数值满足下列条件的股票:");
            SetDlgItemText(kIdLineLabel, "指标线");
            Show(kIdLineLabel, true);
            FillIndicatorLines(formula, &line_);
            Show(kIdLine, true);
            // In ranking mode the comparison controls stay hidden, as sorting needs a line but no
            // condition.
            if (mode_ == kSelectionMode) {
                Show(kIdConditionCaption, true);
                Show(kIdOperator, true);
                Show(kIdFirstValue, true);
                RefreshValueLists();
            }
            break;
        }
        case kFormulaExplorer:
            // These kinds have no operator list on show, so their comparison code is fixed here;
            // BuildSingleCondition leaves it alone for kinds 2, 4 and 8.
            single_.comparison.op = 8;
            SetCaption("选出满足下列条件的股票:");
            break;
        case kFormulaSystem:
            single_.comparison.op = 9;
            SetCaption("选出交易系统发出以下信号的股票:");
            break;
        case kFormulaKColor:
            single_.comparison.op = 10;
            SetCaption("选出五彩Ｋ线发出指示的股票:");
            break;
        default:
            break;
    }
    for (int id : {kIdEditFormula, kIdEditParams, kIdNotes}) Enable(id, true);
    if (CDlgFormulaMan* manager = GetFormulaManDialog()) {
        // A notes window that is already open follows the selection; a hidden one is not brought
        // up.
        CDlgNotesAndEidolon* notes = manager->GetNotesWindow();
        if (notes && notes->IsWindowVisible()) notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
    }
}

void CDlgCondition::ShowDataColumns() {
    ResetPanel();
    kind_ = kDataRootCode;
    single_.kind = kDataRootCode;
    single_.formulaName = kCurrentSelectionRootName;
    SetCaption("选出指标满足条件的品种:");
    // The period control stays hidden for data columns, but BuildSingleCondition still reads its
    // selection, so it is set to the daily period.
    period_.SetCurSel(kSelPeriodDay - 1);
    SetDlgItemText(kIdLineLabel, "指标");
    Show(kIdLineLabel, true);
    line_.ResetContent();
    const HostConnection* host = GetHostConnection();
    const ColumnDictionary* columns = host ? host->columns : nullptr;
    bool first = true;
    for (const char* group : {"股本数据", "股票行情字段"}) {
        if (!columns) break;
        auto at = columns->find(group);
        if (at == columns->end()) continue;
        // The separator goes in front of a second group that was found, so a single group has
        // none. Its item data of -1 marks it as no real column.
        if (!first) line_.SetItemData(line_.AddString(kSeparatorEntry), std::uintptr_t(-1));
        first = false;
        for (const auto& [id, name] : at->second) {
            if (std::find(std::begin(kLeftOutColumns), std::end(kLeftOutColumns), id) != std::end(kLeftOutColumns))
                continue;
            const int row = line_.AddString(name.c_str());
            // The column id travels as item data, from which BuildSingleCondition makes the line
            // name.
            line_.SetItemData(row, std::uintptr_t(id));
            if (id == kPreferredColumn) line_.SetCurSel(row);
        }
    }
    Show(kIdLine, true);
    Show(kIdConditionCaption, true);
    FillOperators(4);
    Show(kIdOperator, true);
    Show(kIdFirstValue, true);
    RefreshValueLists();
}

// Numbers groups and conditions from 1, so the third condition of the second group starts with
// "2.3". Lines end in CR LF because a multiline edit control needs both to break a line.
std::string CDlgCondition::DescribeCombined(const UnionSelCondition& condition) {
    std::string text;
    char number[32];
    for (size_t g = 0; g < condition.groups.size(); ++g) {
        const UnionSelConditionSub& group = *condition.groups[g];
        std::snprintf(number, sizeof number, "%i.", int(g + 1));
        text += number + group.title + "\r\n";
        for (size_t c = 0; c < group.conditions.size(); ++c) {
            std::snprintf(number, sizeof number, "%i.%i", int(g + 1), int(c + 1));
            text += number + ConditionText(*group.conditions[c]) + "\r\n";
        }
    }
    return text;
}

// Turns a tree selection into a panel. kind_ is cleared first, so an entry that no branch
// recognises, such as a folder of formulas, leaves Run with nothing to start.
void CDlgCondition::ShowChoice(WPARAM what, LPARAM item) {
    kind_ = kNoKind;
    if (what == kChoiceEdit) {
        auto* formula = UnpackPtr<CExpression>(item);
        CDlgFormulaMan* manager = GetFormulaManDialog();
        if (formula && manager && manager->OpenFormula(formula)) {
            if (CExpression* current = tree().GetSelectedFormula()) ShowFormula(current);
        }
        return;
    }
    if (what == kChoiceFormula) {
        if (auto* formula = UnpackPtr<CExpression>(item)) ShowFormula(formula);
        return;
    }
    if (what == kChoiceCombined) {
        ResetPanel();
        auto* value = UnpackPtr<CExpValue>(item);
        const UnionSelCondition* condition = value ? value->GetCondition() : nullptr;
        Show(kIdNewUnion, true);
        Show(kIdModifyUnion, true);
        kind_ = kUnionRootCode;
        // The frame itself stays hidden and serves as a placeholder: its screen rectangle, mapped
        // to client coordinates, gives the text box its place.
        Window* frame = GetDlgItem(kIdCombinedFrame);
        Rect r;
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
        combinedText_.MoveWindow(r);
        combinedText_.SetWindowText(condition ? DescribeCombined(*condition) : std::string());
        Show(kIdCombinedText, true);
        SetCaption("选出满足下列组合条件的股票:");
        return;
    }
    if (what == kChoiceItem) {
        ResetPanel();
        auto* record = UnpackPtr<CTreeGroup>(item);
        if (!record) return;
        // The union root alone is no condition. It offers the button for a new one, and Run
        // rejects it because kind_ is the root code while the selected item is not a child of that
        // root.
        if (record->code == kUnionRootCode) {
            kind_ = kUnionRootCode;
            single_.formulaName = kUnionConditionRootName;
            Show(kIdNewUnion, true);
        } else if (record->code == kDataRootCode) {
            ShowDataColumns();
        }
    }
}

// Reads the visible controls into single_ and adds the job bit for the mode. Run must clear the
// old job bits before calling it.
bool CDlgCondition::BuildSingleCondition() {
    single_.period = int16_t(GetPeriodFromName(period_.GetCurSel() >= 0 ? period_.GetLBText(period_.GetCurSel()) : ""));
    std::string line = line_.GetCurSel() >= 0 ? line_.GetLBText(line_.GetCurSel()) : std::string();
    if (const int row = line_.GetCurSel(); row >= 0) {
        const std::uintptr_t data = line_.GetItemData(row);
        // A row with non-zero item data is named by that number, so the column with id 11151 gives
        // the line name "11151", which OnRunEnded converts back.
        if (data != 0) line = base::Format("%i", int(data));
    }
    // The first line is expressed as an empty name.
    single_.lineName = line == kFirstLineName ? std::string() : line;
    if (kind_ == 2 || kind_ == 4 || kind_ == 8) {
        single_.lineName.clear();
        single_.comparison.first.clear();
        single_.comparison.second.clear();
    } else {
        single_.comparison.op = uint8_t(operator_.GetCurSel());
        single_.comparison.first = first_.GetWindowText();
        single_.comparison.second = second_.GetWindowText();
    }
    if (mode_ == kRankingMode) {
        single_.comparison.first.clear();
        single_.comparison.second.clear();
        request_.flags |= kJobIndicatorRanking;
    } else {
        request_.flags |= kJobSingle;
    }
    return true;
}

// Starts a run or, when one is going, offers to abort it. An abort just asks the host to stop;
// running_ stays set until the done reply reaches OnRunEnded.
void CDlgCondition::Run() {
    if (running_) {
        if (ui::MessageBox(m_hWnd, "是否中止选股？", kCaptionSelection,
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
            // Set before the host is told, because the done reply may arrive inside that call and
            // OnRunEnded picks its wording from this flag.
            aborted_ = true;
            SetDlgItemText(kIdRun, kRunText);
            SendHost(kRequestStopCalculation, 0);
        }
        return;
    }
    hits_.clear();
    CTreeCtrlFormula& t = tree();
    HTREEITEM selected = t.GetSelectedItem();
    if (kind_ == kNoKind || !selected) {
        ui::MessageBox(m_hWnd, kBadCondition, kCaptionSelection, MB_OK);
        return;
    }
    // Removes the kind of job left by the previous run while keeping the user's option bits in the
    // same field.
    request_.flags &= uint16_t(~kJobConditionBits);
    HTREEITEM parent = t.GetParentItem(selected);
    if (parent && parent == UnionRoot()) {
        CTreeGroup* record = t.RecordOf(selected);
        const UnionSelCondition* condition = record && record->value ? record->value->GetCondition() : nullptr;
        if (!condition) {
            ui::MessageBox(m_hWnd, kBadCondition, kCaptionSelection, MB_OK);
            return;
        }
        // The request refers to this copy and not to the condition owned by the tree item.
        combined_.Copy(condition);
        request_.flags |= kJobCombined;
    } else {
        if (kind_ == kUnionRootCode) {
            ui::MessageBox(m_hWnd, kBadCondition, kCaptionSelection, MB_OK);
            return;
        }
        BuildSingleCondition();
    }
    // The request holds addresses of members, so the host sees the dialog's own data and not a
    // snapshot.
    request_.ranges = &ranges_;
    request_.single = &single_;
    request_.combined = &combined_;
    request_.intelligentConditions = nullptr;
    request_.resultName = nullptr;
    request_.columns = nullptr;
    request_.replyWindow = m_hWnd;
    if (request_.endDate == 0) request_.endDate = TodayNumber();
    hitCount_ = 0;
    aborted_ = false;
    progress_.SetPos(0);
    progress_.ShowWindow(SW_SHOW);
    // Progress and even the end may arrive while the host starts the run.
    running_ = true;
    SetDlgItemText(kIdRun, kAbortText);
    // A reply of 0 means that no run was started and no done message will follow, so the button
    // and bar are put back here.
    if (SendHost(kRequestConditionRun, PackPtr(&request_)) == 0) {
        running_ = false;
        SetDlgItemText(kIdRun, kRunText);
        progress_.ShowWindow(SW_HIDE);
        return;
    }
    // If the run ended inside the send, OnRunEnded has already unlocked the controls. Locking them
    // now would leave them disabled with no further reply to release them.
    if (!running_) return;
    EnableControls(false);
    if (IsIconic()) ShowWindow(SW_RESTORE);
}

void CDlgCondition::EnableControls(bool enable) {
    for (int id : kRunLockedControls) Enable(id, enable);
    chooser_.tree().EnableWindow(enable);
}

// Handles one step of the run and keeps the instrument when the step carries a hit. The stored
// pointers are read again when the block files are written, so the instruments must outlive the
// run.
void CDlgCondition::OnProgress(const FormulaCalcProgress* progress) {
    if (!progress || !progress_.GetSafeHwnd()) return;
    if (progress->result && progress->result->instrument) {
        hits_.push_back(progress->result->instrument);
        ++hitCount_;
    }
    if (progress->total > 0) {
        // The ratio is taken against the total and not against what has been scanned so far: 5
        // hits out of 200 show 2.50% from the moment the fifth is found.
        SetDlgItemText(kIdNote, base::Format("选中数: %i,选中比例: %.2f%%", int(hitCount_),
                                             double(hitCount_) / progress->total * 100.0));
        // The index counts from 0, so one is added: index 49 of 200 gives 0.25, and the last step
        // gives exactly 1.
        progress_.SetPos(float(progress->index + 1) / float(progress->total));
    } else {
        SetDlgItemText(kIdNote, "");
    }
}

// Writes the hits under the fixed block name and, when the host supplied an acceptable one, under
// a second name too. That extra name is used up here and does not carry over to the next run.
// Without hits no file is touched.
void CDlgCondition::WriteResultBlocks() {
    if (hits_.empty()) {
        resultName_.clear();
        return;
    }
    std::vector<std::string> names{kResultBlockName};
    if (!resultName_.empty()) {
        if (IsSafeResultName(resultName_)) names.push_back(resultName_);
        resultName_.clear();
    }
    // The file is a four-byte magic number followed by one raw CodeInfo per hit, so three hits
    // take 4 + 3 * sizeof(CodeInfo) bytes. Changing the layout of CodeInfo changes the file
    // format.
    std::string bytes;
    const int32_t magic = kBlockFileMagic;
    bytes.append(reinterpret_cast<const char*>(&magic), sizeof magic);
    for (const StockUserInfo* hit : hits_)
        bytes.append(reinterpret_cast<const char*>(&hit->codeInfo), sizeof(CodeInfo));
    for (const std::string& name : names) {
        base::File file;
        const std::string path = resultFolder_ + name + ".blk";
        // A file that cannot be opened is skipped, so a failure with one name does not keep the
        // other from being written.
        if (!file.Open(path, base::File::modeCreate | base::File::modeWrite | base::File::typeBinary)) continue;
        try {
            file.Write(bytes.data(), bytes.size());
            file.Close();
        } catch (const base::FileException&) {
            file.Abort();
        }
    }
}

void CDlgCondition::OnRunEnded() {
    const char* word = aborted_ ? "选股中止!" : "选股完成!";
    running_ = false;
    SetDlgItemText(kIdRun, kRunText);
    EnableControls(true);
    // The verdict is put in front of the last progress text, giving for example "选股完成!选中数: 5,选中比例:
    // 2.50%".
    SetDlgItemText(kIdNote, std::string(word) + GetDlgItemText(kIdNote));
    progress_.ShowWindow(SW_HIDE);
    const bool anyHit = !hits_.empty();
    // The files are written before the host is told to show the result, since the message carries
    // the block's name and not its contents.
    WriteResultBlocks();
    // With no hits the dialog stays open, so the user can read the note and try another condition.
    if (!anyHit) return;
    const HWND host = host_ != 0 ? host_ : GetHostWindow();
    if (host != 0 && ui::IsWindow(host)) {
        WizardResultData result;
        result.SetText(kResultBlockName);
        ui::SendMessage(host, GetHostMessages().compileDragData, kDragShowResult, PackPtr(&result));
        const int column = std::atoi(single_.lineName.c_str());
        // For a run on a data column the host also receives the column number, recovered from the
        // line name: "11151" becomes 11151. Indicator lines skip this step.
        if (kind_ == kDataRootCode && column != 0) {
            const UINT tavMain = GetHostMessages().getMain;
            ui::SendMessage(host, tavMain, tavMain + 4, LPARAM(column));
        }
    }
    hits_.clear();
    // Posted and not sent, so the dialog closes after the host's done message has been fully
    // handled.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
}

// Creates a combined condition or edits the selected one, then brings the tree and the stored file
// into line with the result. Cancelling returns before either is updated.
void CDlgCondition::OpenUnionEditor(bool modify) {
    CTreeCtrlFormula& t = tree();
    HTREEITEM item = t.GetSelectedItem();
    CTreeGroup* record = item ? t.RecordOf(item) : nullptr;
    UnionSelCondition* editing = nullptr;
    if (modify) {
        if (!record || !record->value || !record->value->GetCondition() || t.GetParentItem(item) != UnionRoot()) return;
        // Editing works directly on the object held by the tree item, while a new condition lives
        // in fresh and is discarded if it ends up empty.
        editing = record->value->GetCondition();
    }
    auto fresh = std::make_unique<UnionSelCondition>();
    CDlgUnionConSelStock editor(this, modify ? editing : fresh.get(), !modify);
    {
        ResourceScope resources(LibraryResources());
        if (editor.DoModal() != IDOK) return;
    }
    // Groups alone do not count: a condition with two groups and nothing in them is empty. A new
    // one is then not added, and an existing one is removed.
    auto holdsCondition = [](const UnionSelCondition& c) {
        for (auto& g : c.groups)
            if (g && !g->conditions.empty()) return true;
        return false;
    };
    if (!modify) {
        if (holdsCondition(*fresh)) t.SelectItem(AddSavedCondition(std::move(fresh)));
    } else if (holdsCondition(*editing)) {
        t.SetItemText(item, editing->name.c_str());
        combinedText_.SetWindowText(DescribeCombined(*editing));
    } else {
        t.DeleteItem(item);
        auto held = std::find_if(savedValues_.begin(), savedValues_.end(),
                                 [&](const auto& v) { return v.get() == record->value; });
        if (held != savedValues_.end()) savedValues_.erase(held);
    }
    StoreUnionFile();
}

void CDlgCondition::OnBeforeCancel() {
    StoreUnionFile();
    ranges_.clear();
}

void CDlgCondition::OnFinalDestroy() { SendHost(kHostFinalDestroy, 0); }

bool CDlgCondition::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The choice of line matters as well as the operator, because the selected line is left out of
    // the operand lists.
    if (HIWORD(wParam) == CBN_SELCHANGE && (id == kIdOperator || id == kIdLine)) {
        RefreshValueLists();
        return true;
    }
    switch (id) {
        case kIdRun:
            Run();
            return true;
        case kIdRange: {
            // The range dialog is given pointers to the live ranges and request, so what it writes
            // there is what the next run uses.
            CDlgSetStockAndTime range(this, &ranges_, &request_);
            ResourceScope resources(LibraryResources());
            range.DoModal();
            return true;
        }
        case kIdNewUnion:
            OpenUnionEditor(false);
            return true;
        case kIdModifyUnion:
            OpenUnionEditor(true);
            return true;
        case kIdNotes:
            if (CExpression* formula = tree().GetSelectedFormula())
                if (CDlgFormulaMan* manager = GetFormulaManDialog())
                    if (CDlgNotesAndEidolon* notes = manager->GetNotesWindow())
                        notes->ShowNotes(formula, formula->GetName(), formula->GetNotes());
            return true;
        case kIdEditParams:
            if (CExpression* formula = tree().GetSelectedFormula())
                if (CDlgFormulaMan* manager = GetFormulaManDialog())
                    if (CDlgNotesAndEidolon* params = manager->GetParamWindow()) params->ShowParams(formula);
            return true;
        case kIdEditFormula:
            tree().SendMessage(WM_COMMAND, kTreeEditCommand, 0);
            return true;
        case kIdFind:
            OpenFormulaFind(this, 1);
            return true;
        case kIdToBlock:
            SendHost(kHostBlockChooser, PackPtr(static_cast<Window*>(this)));
            return true;
        case kIdUpdateQuotes:
            progress_.SetPos(0);
            progress_.ShowWindow(SW_SHOW);
            // The bar is shown before the request, as answers may come quickly. If the host
            // accepts, the communication notices in WindowProc move the bar and hide it at the
            // end.
            if (SendHost(kRequestQuoteUpdate, PackPtr(&request_)) == 0) progress_.ShowWindow(SW_HIDE);
            return true;
        default:
            break;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// Receives tree selections, host requests and replies, formulas to select, and download notices.
// What it does not recognise goes on to the base class.
LRESULT CDlgCondition::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgTreeSelection) {
        ShowChoice(wParam, lParam);
        return 0;
    }
    const HostMessages& messages = GetHostMessages();
    // An unregistered message id is 0, the same as WM_NULL, so the check for 0 keeps ordinary null
    // messages from being taken for host messages.
    if (messages.compileData != 0 && message == messages.compileData) {
        switch (int(wParam)) {
            case kRunWithName:
                if (const auto* name = UnpackPtr<const char>(lParam)) resultName_ = name;
                Run();
                return 0;
            case kAskRanges:
                // Hands out the address of the dialog's own range list, so it is valid just as
                // long as the dialog exists.
                return PackPtr(&ranges_);
            case kCalcReplyProgress:
                OnProgress(UnpackPtr<const FormulaCalcProgress>(lParam));
                return 0;
            case kCalcReplyDone:
                OnRunEnded();
                return 0;
            default:
                return 0;
        }
    }
    if (messages.compileDragData != 0 && message == messages.compileDragData && wParam == kDragSelectFormula) {
        auto* formula = UnpackPtr<CExpression>(lParam);
        if (formula && tree().SelectFormula(formula)) ShowChoice(kChoiceFormula, lParam);
        return 0;
    }
    static const UINT commData = ui::RegisterWindowMessage(kTavCommDataMessage);
    if (message == commData) {
        const auto* notice = UnpackPtr<const CommNotifyData>(lParam);
        // The test for a non-zero total protects the division below.
        if (notice && notice->kind == uint32_t(kCommRecordKind) && notice->data && notice->total != 0) {
            uint16_t type = 0;
            // The record type is the first two bytes of the data. It is copied out because the
            // buffer need not be aligned for a 16-bit read.
            std::memcpy(&type, notice->data, sizeof type);
            if (type == kAnswerQuoteUpdate || type == kAnswerHistory) {
                progress_.SetPos(float(notice->done) / float(notice->total));
                if (notice->done == notice->total) progress_.ShowWindow(SW_HIDE);
            }
        }
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}

}  // namespace selection

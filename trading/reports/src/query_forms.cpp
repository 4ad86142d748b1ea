/*
 * Serves the account query dialogs from one table, so that a single dialog class covers them.
 * OpenQueryForm finds the entry for a command and runs the dialog modally; the entry's filter list
 * drives the template, the control wrappers, the list contents and the request conditions.
 * ControlOf ties a filter kind to its control id and is used in all of these steps. OnInitDialog
 * has to run before conditions are collected, because it creates the combo wrappers that
 * FillConditions dereferences. Results arrive in OnResultShown, where one form also records
 * credited transfers.
 */
#include "trading/reports/query_forms.h"

#include "base/profile.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/shell_session.h"
#include "ui/commctrl.h"

namespace trading::reports {

namespace {

// Named because ControlOf and OnQueryButton both need it: the order number is read straight from
// the dialog, not through a wrapper object.
constexpr int kOrderNoEdit = 1382;

// These ids are local to the dialog and overlap the commands in the form table: 1103 is the fee
// code list here and also the command that opens the fund history form. A new filter kind needs a
// case here.
int ControlOf(FilterKind kind) {
    switch (kind) {
        case FilterKind::kInstrument: return 1091;
        case FilterKind::kExchCode: return 1139;
        case FilterKind::kOffsetFlag: return 1140;
        case FilterKind::kLongShort: return 1151;
        case FilterKind::kAccessWay: return 1150;
        case FilterKind::kVariety: return 1105;
        case FilterKind::kFeeCode: return 1103;
        case FilterKind::kSubFeeCode: return 1104;
        case FilterKind::kOrderNo: return kOrderNoEdit;
        case FilterKind::kStartDate: return 1086;
        case FilterKind::kEndDate: return 1088;
    }
    return 0;
}

// Works by exclusion, so a new filter kind counts as a drop-down list until it is named here.
// Template and OnInitDialog both branch on this answer, which keeps the control that is built and
// the wrapper attached to it of one type.
bool IsCombo(FilterKind kind) {
    return kind != FilterKind::kOrderNo && kind != FilterKind::kStartDate &&
           kind != FilterKind::kEndDate;
}

// Filters shared by several forms. The last member is the key under which FillConditions sends the
// value. A form that needs another label for the same key spells out its own entry, as the form
// with template 212 does for exch_code.
const QueryFilter kInst{FilterKind::kInstrument, "合约代码", "prod_code"};
const QueryFilter kExch{FilterKind::kExchCode, "交易类型", "exch_code"};
const QueryFilter kOffset{FilterKind::kOffsetFlag, "开平标志", "b_offset_flag"};
const QueryFilter kStart{FilterKind::kStartDate, "开始日期", "start_date"};
const QueryFilter kEnd{FilterKind::kEndDate, "结束日期", "end_date"};
const QueryFilter kAccess{FilterKind::kAccessWay, "存取方向", "access_way"};

}  // namespace

// Built on the first call and constant afterwards, so pointers to entries stay valid. The order of
// the filters matters: Template places them from left to right and FillConditions adds conditions
// in the same order. Each form here that lists a start date also lists an end date, and
// OnQueryButton relies on that pairing.
const std::vector<QueryFormDesc>& QueryFormDescs() {
    static const std::vector<QueryFormDesc> descs = {
        {"CDlgSvrPreOrder", 198, "PrepareCoverEntr", "当日查询-服务器预埋单", "当日查询-服务器预埋单",
         "服务器预埋单查询", 1151, InstrumentList::kOrderPanelDeferred, false, {kInst}},
        {"CTradeForm_R4Dlg", 124, "AcctEntrFlow", "当日委托/申报查询", "当日查询-委托/申报",
         "委托、申报查询", 1095, InstrumentList::kAllActive, false, {kInst, kExch, kOffset}},
        {"CTradeForm_R5Dlg", 125, "AcctMatchFlow", "当日成交查询", "当日查询-成交查询", "成交查询",
         1096, InstrumentList::kAllActive, false, {kInst, kExch, kOffset}},
        {"CTradeForm_R6Dlg", 126, "AcctDeferPosiDetail", "当日延期持仓明细查询",
         "当日查询-延期持仓明细", "延期持仓明细查询", 1097, InstrumentList::kDeferred, false,
         {kInst, {FilterKind::kLongShort, "持仓方向", "long_short"}}},
        {"CTradeForm_R7Dlg", 127, "AcctFundAutoInOutFlow", "出入金明细查询", "当日查询-出入金明细",
         "保证金转账明细查询", 1098, InstrumentList::kNone, false, {kAccess}},
        {"CTradeForm_R8Dlg", 117, "AcctEntrFlowHis", "历史委托/申报查询", "历史查询-委托/申报",
         "委托、申报查询", 1099, InstrumentList::kAllActive, true,
         {kInst, kExch, kOffset, kStart, kEnd}},
        {"CTradeForm_R9Dlg", 118, "AcctMatchFlowHis", "历史成交查询", "历史查询-成交查询",
         "成交查询", 1100, InstrumentList::kAllActive, true, {kInst, kExch, kOffset, kStart, kEnd}},
        {"CTradeForm_R10Dlg", 119, "AcctDeferPosiHis", "历史延期持仓查询", "历史查询-延期持仓查询",
         "延期持仓查询", 1101, InstrumentList::kDeferred, false, {kInst, kStart, kEnd}},
        {"CTradeForm_R11Dlg", 120, "AcctStorageHis", "历史库存查询", "历史查询-库存查询", "库存查询",
         1102, InstrumentList::kNone, false,
         {{FilterKind::kVariety, "交割品种代码", "variety_id"}, kStart, kEnd}},
        {"CTradeForm_R12Dlg", 121, "AcctFundHis", "历史资金查询", "历史查询-资金查询", "资金查询",
         1103, InstrumentList::kNone, false, {kStart, kEnd}},
        {"CTradeForm_R13Dlg", 111, "AcctFundFlow", "资金变动流水查询", "风险查询-资金变动流水",
         "资金变动流水查询", 1104, InstrumentList::kNone, false, {kAccess, kStart, kEnd}},
        {"CTradeForm_R14Dlg", 112, "AcctFareDetail", "费用明细查询", "风险查询-费用明细",
         "费用明细信息查询", 1105, InstrumentList::kNone, false,
         {{FilterKind::kFeeCode, "费用代码", "fee_code"},
          {FilterKind::kSubFeeCode, "子费用代码", "sub_fee_code"},
          kStart,
          kEnd}},
        {"CTradeForm_R19Dlg", 211, "HisDeferFee", "历史递延费方向查询", "历史查询-递延费方向查询",
         "递延费方向查询", 1158, InstrumentList::kDeferred, false, {kInst, kStart, kEnd}},
        // Its filters take two rows; its grid sits under the second.
        {"CTradeForm_R20Dlg", 212, "AcctDeferShortPreferential", "短线手续费优惠查询",
         "风险查询-短线手续费优惠查询", "短线手续费优惠查询", 1159, InstrumentList::kDeferred, true,
         {kInst,
          {FilterKind::kExchCode, "交易方向", "exch_code"},
          {FilterKind::kOrderNo, "报单号", "order_no"},
          kStart,
          kEnd}},
    };
    return descs;
}

// The first match wins, so commands must stay unique in the table. An unknown command gives null.
const QueryFormDesc* FindQueryForm(ui::UINT command) {
    for (const QueryFormDesc& s : QueryFormDescs())
        if (s.command == command) return &s;
    return nullptr;
}

// Reduces a reply to the transfers whose in_account_flag is "1". Columns are located by field id,
// not by a fixed position, so the result does not depend on the order in which the fields arrive.
// With flag "1", serial "S7", amount "500.00" and access_way "1", a row becomes {"S7", "500.00",
// true}.
std::vector<CreditedTransfer> CreditedTransfers(const ArrayListMsg& viewFields,
                                                const ArrayListMsg& rows) {
    // -1 marks a column that is not among the fields; the checks below must come before any cast
    // to size_t, which would turn it into a huge index.
    int flag = -1, access = -1, serial = -1, amount = -1;
    for (size_t j = 0; j < viewFields.size(); ++j) {
        const std::string id = viewFields.GetStringEx(j);
        if (id == "in_account_flag") flag = int(j);
        if (id == "access_way") access = int(j);
        if (id == "serial_no") serial = int(j);
        if (id == "exch_bal") amount = int(j);
    }
    std::vector<CreditedTransfer> out;
    // Without its serial, amount and flag a row names no transfer.
    if (flag < 0 || serial < 0 || amount < 0) return out;
    for (size_t r = 0; r < rows.size(); ++r) {
        const ArrayListMsg row = rows.GetValue(r);
        if (row.GetStringEx(size_t(flag)) != "1") continue;
        const std::string serialNo = row.GetStringEx(size_t(serial));
        if (serialNo.empty()) continue;
        // The direction column is optional: without it, every transfer is reported with incoming
        // set to false.
        const bool in = access >= 0 && row.GetStringEx(size_t(access)) == "1";
        out.push_back({serialNo, row.GetStringEx(size_t(amount)), in});
    }
    return out;
}

// The template is built from desc_, so the initialiser list has to set desc_ before the body calls
// Template.
CQueryFormDlg::CQueryFormDlg(const QueryFormDesc& desc, ui::Window* parent) : desc_(desc) {
    m_pParentWnd = parent;
    InitModalIndirect(Template(), parent);
}

CQueryFormDlg::~CQueryFormDlg() = default;

// Builds the template again from desc_, so a modeless window has the same controls as the modal
// one.
bool CQueryFormDlg::CreateModeless(ui::Window* parent) {
    return CreateModelessFrom(*this, Template(), parent);
}

// Lays the filters out from left to right with a running x, then puts the query button after the
// last one. The ids come from ControlOf, the same source OnInitDialog uses to attach its wrappers.
// Sizes here are dialog units; Layout later positions the grid in pixels.
ui::DialogTemplate CQueryFormDlg::Template() const {
    ui::DialogTemplate t = shell::ShellTemplate(desc_.templateId, desc_.caption,
                                                ui::kDialogStyle | ui::DS_CENTER, 560, 260);
    int x = 6, y = 8;
    // Makes the move to the second row happen once. A two-row form with no start date would keep
    // its filters on one row, though the grid would still start lower.
    bool secondRow = false;
    for (const QueryFilter& f : desc_.filters) {
        // The dates of a two-row form start its second row.
        if (desc_.twoRows && !secondRow && f.kind == FilterKind::kStartDate) {
            x = 6;
            y = 28;
            secondRow = true;
        }
        // The width follows the byte length of the label, not its character count: 8 bytes give 8
        // * 3 + 4 = 28 units.
        const int labelWidth = int(std::string(f.label).size()) * 3 + 4;
        t.items.push_back(ui::RText(f.label, ui::IDC_STATIC, x, y + 2, labelWidth, 10));
        x += labelWidth + 2;
        const int id = ControlOf(f.kind);
        if (IsCombo(f.kind)) {
            std::uint32_t style = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
            // Only these two lists are sorted. The others keep the order in which they are filled,
            // which a lookup by position such as GetCodeByPosition needs.
            if (f.kind == FilterKind::kInstrument || f.kind == FilterKind::kSubFeeCode)
                style |= ui::CBS_SORT;
            t.items.push_back(ui::ComboBoxItem(id, x, y, 64, 120, style));
            x += 70;
        } else if (f.kind == FilterKind::kOrderNo) {
            t.items.push_back(ui::EditText(id, x, y, 64, 13, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
            x += 70;
        } else {
            t.items.push_back(ui::Control("", id, ui::DATETIMEPICK_CLASS,
                                          ui::DTS_SHORTDATEFORMAT | ui::WS_TABSTOP, x, y, 66, 13));
            x += 72;
        }
    }
    t.items.push_back(ui::DefPushButton("查询(Q)", kQueryButton, x + 4, y - 1, 46, 15));
    // The grid ends at 226 in both cases: 28 + 198 with one filter row, 48 + 178 with two. That
    // leaves the page buttons at 240 clear of it.
    const int gridTop = desc_.twoRows ? 48 : 28;
    t.items.push_back(ui::Control("", kQueryGrid, ui::WC_LISTVIEW,
                                  ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::LVS_SINGLESEL |
                                      ui::LVS_OWNERDRAWFIXED | ui::WS_BORDER | ui::WS_TABSTOP,
                                  5, gridTop, 550, 226 - gridTop));
    const int by = 240;
    t.items.push_back(ui::PushButton("|<", kFirstPageButton, 6, by, 24, 14));
    t.items.push_back(ui::PushButton("<<", kPrevPageButton, 32, by, 24, 14));
    t.items.push_back(ui::PushButton(">>", kNextPageButton, 58, by, 24, 14));
    t.items.push_back(ui::PushButton(">|", kLastPageButton, 84, by, 24, 14));
    t.items.push_back(
        ui::ComboBoxItem(kPageList, 114, by, 56, 120, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL));
    t.items.push_back(
        ui::ComboBoxItem(kPageSizeList, 176, by, 72, 80, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL));
    t.items.push_back(ui::PushButton("设置显示列", kColumnsButton, 426, by, 60, 14));
    t.items.push_back(ui::PushButton("输出到Excel", kExportButton, 492, by, 62, 14));
    return t;
}

// comboIds_ and combos_ are parallel, so they must grow together. The result is null when the form
// has no such list, and also before OnInitDialog has attached the controls; callers use that to
// test for a filter.
ui::ComboBox* CQueryFormDlg::Combo(int id) {
    for (size_t i = 0; i < comboIds_.size(); ++i)
        if (comboIds_[i] == id) return combos_[i].get();
    return nullptr;
}

// The members start_ and end_ exist in every form, so the window handle tells whether this form
// really has the picker.
ui::DateTimeCtrl* CQueryFormDlg::Picker(int id) {
    if (id == 1086 && start_.m_hWnd) return &start_;
    if (id == 1088 && end_.m_hWnd) return &end_;
    return nullptr;
}

bool CQueryFormDlg::HasFilter(FilterKind kind) const {
    for (const QueryFilter& f : desc_.filters)
        if (f.kind == kind) return true;
    return false;
}

bool CQueryFormDlg::OnInitDialog() {
    shell::CBaseDialog::OnInitDialog();
    // The grid and page controls must be attached before the style, column and page list calls
    // below work on them.
    AttachQueryControls(this);
    shell::SetListCtrlStyle(grid, 24);
    BuildColumns();
    ResetPageList();
    FillPageSizeList();
    for (const QueryFilter& f : desc_.filters) {
        const int id = ControlOf(f.kind);
        // Lists get a wrapper on the heap, which combos_ owns through its pointer, so growth of
        // the vector does not move the wrapper. The order number edit gets no wrapper.
        if (IsCombo(f.kind)) {
            auto combo = std::make_unique<ui::ComboBox>();
            combo->SubclassDlgItem(ui::UINT(id), this);
            combos_.push_back(std::move(combo));
            comboIds_.push_back(id);
        } else if (f.kind == FilterKind::kStartDate) {
            start_.SubclassDlgItem(ui::UINT(id), this);
        } else if (f.kind == FilterKind::kEndDate) {
            end_.SubclassDlgItem(ui::UINT(id), this);
        }
    }
    // The instrument list first, then the others in control order.
    if (ui::ComboBox* c = Combo(1091)) {
        // Forms limited to deferred contracts pass market "02"; the others pass an empty market
        // id. The order panel variant ignores the argument.
        FillInstrumentCombo(*c, desc_.instruments == InstrumentList::kDeferred ? "02" : "");
    }
    for (const QueryFilter& f : desc_.filters) {
        ui::ComboBox* c = Combo(ControlOf(f.kind));
        if (!c) continue;
        switch (f.kind) {
            case FilterKind::kExchCode: FillExchCodeCombo(*c); break;
            case FilterKind::kOffsetFlag: FillCodeCombo(*c, "b_offset_flag"); break;
            case FilterKind::kLongShort: FillCodeCombo(*c, "b_longorshort"); break;
            case FilterKind::kAccessWay: FillCodeCombo(*c, "access_way"); break;
            case FilterKind::kVariety: FillVarietyCombo(*c); break;
            case FilterKind::kFeeCode: FillCodeCombo(*c, "fee_code"); break;
            default: break;  // the sub-fee list starts empty
        }
    }
    // Both pickers start at the session's last exchange date, so an untouched form queries that
    // one day.
    const std::string last = shell::AppSettings().Session().lastExchDate;
    if (start_.m_hWnd) SetPickerDate(start_, last);
    if (end_.m_hWnd) SetPickerDate(end_, last);
    SetWindowText(desc_.caption);
    shell::SessionManager().Windows().RegisterWnd(kQueryWindowKind, m_hWnd);
    // Remembers that the window is in the registry, so PostNcDestroy removes only what was added.
    registered_ = true;
    // The first layout is done by hand, since a size message that came before the grid was
    // attached was ignored by Layout.
    ui::Rect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    return true;
}

// A dialog that failed before registration skips the removal. Clearing the flag keeps a second
// call from removing the entry twice.
void CQueryFormDlg::PostNcDestroy() {
    if (registered_) shell::SessionManager().Windows().UnregisterWnd(kQueryWindowKind, m_hWnd);
    registered_ = false;
    shell::CBaseDialog::PostNcDestroy();
}

// Gives the grid all the space between the filter rows and a 35 pixel strip for the page controls.
// In an 800 by 500 client area with one filter row it becomes 786 wide and 425 high. The handle
// test matters because WM_SIZE can arrive before OnInitDialog attaches the grid.
void CQueryFormDlg::Layout(int cx, int cy) {
    if (!grid.m_hWnd) return;
    const int top = desc_.twoRows ? 70 : 40;
    grid.MoveWindow(7, top, cx - 14, cy - top - 35);
}

// Most entries go to the base class; only the order panel variant builds its list here, from the
// saved column file "InsID".
void CQueryFormDlg::FillInstrumentCombo(ui::ComboBox& combo, const std::string& marketId) {
    if (desc_.instruments != InstrumentList::kOrderPanelDeferred) {
        CHJQueryBase::FillInstrumentCombo(combo, marketId);
        return;
    }
    // The deferred contracts the user keeps in the order panel's instrument choice.
    combo.ResetContent();
    const QueryColumnFile file =
        ReadQueryColumnFile(shell::AppSettings().GetQueryConfigPath("InsID"));
    for (int k : file.user) {
        // The user's choice is stored as indexes into names, so an index that no longer fits the
        // list is skipped.
        if (k < 0 || size_t(k) >= file.names.size()) continue;
        if (IsDeferredContract(file.names[size_t(k)])) combo.AddString(file.names[size_t(k)].c_str());
    }
}

// Adds one condition per filter, empty values included. The list cases dereference c without a
// test, which holds because OnInitDialog wrapped a combo for each of these kinds. Values come from
// the controls at the time of the call, except the order number, which stays as OnQueryButton last
// read it.
void CQueryFormDlg::FillConditions(QueryConditions& list) {
    for (const QueryFilter& f : desc_.filters) {
        std::string value;
        ui::ComboBox* c = Combo(ControlOf(f.kind));
        switch (f.kind) {
            case FilterKind::kInstrument: value = GetComboText(*c); break;
            case FilterKind::kExchCode: value = GetExchCode(*c); break;
            case FilterKind::kOffsetFlag: value = GetCodeByPosition(*c, "b_offset_flag"); break;
            case FilterKind::kLongShort: value = GetCodeByPosition(*c, "b_longorshort"); break;
            case FilterKind::kAccessWay: value = GetCodeByPosition(*c, "access_way"); break;
            case FilterKind::kVariety: value = GetVarietyId(*c); break;
            case FilterKind::kFeeCode: value = GetCodeByPosition(*c, "fee_code"); break;
            case FilterKind::kSubFeeCode: value = GetSubFeeCode(*c); break;
            case FilterKind::kOrderNo: value = orderNo_; break;
            case FilterKind::kStartDate: value = DateCtrlToText(start_); break;
            case FilterKind::kEndDate: value = DateCtrlToText(end_); break;
        }
        AddCondition(list, f.key, value);
    }
}

// Command 1098 is the fund transfer form; other forms return at once. The records are saved only
// when AddInOutRecord returned true for at least one transfer, so a repeated query that adds
// nothing writes nothing.
void CQueryFormDlg::OnResultShown(const Req6002Query&, const Rsp6002Query& reply) {
    if (desc_.command != 1098) return;
    CTraderCpMgr& mgr = shell::SessionManager();
    int added = 0;
    for (const CreditedTransfer& t : CreditedTransfers(viewFields, reply.alm_result))
        if (mgr.AddInOutRecord(t.serial, t.amount, t.incoming)) ++added;
    if (added > 0) mgr.SaveInOutRecords();
}

// The order number is captured before the query starts, because FillConditions reads orderNo_ and
// not the edit.
void CQueryFormDlg::OnQueryButton() {
    if (HasFilter(FilterKind::kOrderNo)) orderNo_ = GetDlgItemText(kOrderNoEdit);
    if (HasFilter(FilterKind::kStartDate))
        QueryWithDateCheck(start_, end_);
    else
        RunQuery();
}

// Selection changes are handled first and end here, even for lists with no action of their own.
// Button commands follow, and what is left goes to the base dialog.
bool CQueryFormDlg::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = ui::LOWORD(wParam);
    const int code = ui::HIWORD(wParam);
    if (code == ui::CBN_SELCHANGE) {
        if (id == kPageList) {
            RunQuery();
        } else if (id == kPageSizeList) {
            OnPageSizeChanged();
        } else if (id == 1091 && Combo(1139) && desc_.templateId != 212) {
            FillTradeTypesOfInstrument(*Combo(1139), *Combo(1091));
        } else if (id == 1103 && Combo(1104)) {
            FillSubFeeCodeCombo(*Combo(1104), *Combo(1103));
        }
        return true;
    }
    if (code == 0 || code == 1) {  // BN_CLICKED, or an accelerator
        switch (id) {
            case kQueryButton: OnQueryButton(); return true;
            case kFirstPageButton: FirstPage(); return true;
            case kPrevPageButton: PrevPage(); return true;
            case kNextPageButton: NextPage(); return true;
            case kLastPageButton: LastPage(); return true;
            case kExportButton: ExportGrid(desc_.exportTitle); return true;
            case kColumnsButton: OpenColumnSettings(desc_.columnPage); return true;
            default: break;
        }
    }
    return shell::CBaseDialog::OnCommand(wParam, lParam);
}

ui::LRESULT CQueryFormDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The grid is cleared before the columns are rebuilt, since rows filled for the old columns
    // would not match the new ones.
    if (message == kMsgColumnsChanged) {
        ClearGrid();
        BuildColumns();
        return 0;
    }
    if (message == ui::WM_SIZE) {
        // The base class handles the new size first, so the grid position set by Layout is the
        // final one.
        const ui::LRESULT r = shell::CBaseDialog::WindowProc(message, wParam, lParam);
        Layout(ui::LOWORD(std::uintptr_t(lParam)), ui::HIWORD(std::uintptr_t(lParam)));
        return r;
    }
    return shell::CBaseDialog::WindowProc(message, wParam, lParam);
}

// Returns false only for a command without a form. Otherwise it blocks until the dialog closes and
// returns true, whatever the dialog's own result.
bool OpenQueryForm(ui::UINT command, ui::Window* parent) {
    const QueryFormDesc* desc = FindQueryForm(command);
    if (!desc) return false;
    CQueryFormDlg form(*desc, parent);
    form.DoModal();
    return true;
}

}  // namespace trading::reports

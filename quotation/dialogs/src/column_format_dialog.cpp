/*
 * Edits how grid columns look and sort, for one field or for a whole list of fields at once.
 * ShowColumn unpacks a column definition into the dialog's members and controls; StoreColumn reads
 * the controls back, has ApplyTo change the definition and writes it out. With the all-fields box
 * checked, an unchosen type or decoration or an empty width leaves each column's own value alone.
 * Combo box positions stand for flag values through the tables at the top, so entries and tables
 * must keep the same order. InstallColumnFormat registers the opener that fills in the request and
 * runs the dialog.
 */
#include "dialogs/column_format_dialog.h"

#include <cstdlib>

#include "base/text.h"
#include "chart/public_data.h"
#include "grid/column_dictionary.h"
#include "grid/column_setting_dialog.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/system.h"

namespace dialogs {
namespace {

// Union of the values in kTypeFlags: 0x1F0000 for the first five and 0xE000000 for the rest. A new
// type bit has to be added here too, or ApplyTo would leave it set when the type changes.
constexpr int32_t kTypeBits = 0x0E1F0000;
constexpr int32_t kDecorationBits = 0xF00;
constexpr int32_t kFixedColumn = 0x200000;
constexpr int32_t kBestWidth = 0x400000;
// Marks the entry that stands for no colour of the column's own; it is also what gets stored as
// the colour id in that case.
constexpr int kAutoColour = -1;

constexpr const char* kTypeNames[] = {"１、字符型", "２、数字或整型", "３、浮点型", "４、日期型",
                                      "５、备注型", "６、横向绘图", "７、纵向绘图", "８、图文结合"};
// Indexed by the type box's position. The two drawing types share 0x8000000 with the last entry,
// giving 0xA000000 and 0xC000000, so that bit alone does not tell them apart.
constexpr int32_t kTypeFlags[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000 | 0x8000000,
                                  0x4000000 | 0x8000000, 0x8000000};
constexpr const char* kDecorationNames[] = {"１、自动", "２、上下箭头", "３、下划线（小数表达法）", "４、＋－符号",
                                            "５、上下箭头和下划线（小数）组合", "６、＋－符号和下划线（小数）组合"};
// The last two are combinations: 0x600 is 0x200 with 0x400, and 0xC00 is 0x400 with 0x800.
constexpr int32_t kDecorationFlags[] = {0x100, 0x200, 0x400, 0x800, 0x600, 0xC00};

ui::DialogTemplate FormatTemplate() {
    ui::DialogTemplate t;
    t.id = kColumnFormatId;
    t.caption = "设置列格式";
    t.cx = 330;
    t.cy = 214;
    t.fontFace = "宋体";
    // Sorting is added only for the source box. The type and decoration boxes must keep the order
    // of insertion, because their index is looked up in the flag tables.
    const std::uint32_t drop = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
    t.items = {
        ui::LText("可用字段选自(&T):", ui::IDC_STATIC, 8, 8, 110, 10),
        ui::ComboBoxItem(kFormatSourceId, 8, 20, 110, 120, drop | ui::CBS_SORT),
        ui::LText("可用字段(&V):", ui::IDC_STATIC, 8, 38, 110, 10),
        ui::ListBoxItem(kFormatFieldsId, 8, 50, 110, 136, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::AutoCheckBox("选中以上全部字段(&E)", kFormatAllFieldsId, 8, 192, 110, 10, ui::WS_TABSTOP),
        ui::LText("文本:", ui::IDC_STATIC, 126, 10, 30, 10),
        ui::EditText(kFormatNameId, 160, 8, 162, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("类型:", ui::IDC_STATIC, 126, 28, 30, 10),
        ui::ComboBoxItem(kFormatTypeId, 160, 26, 162, 120, drop),
        ui::LText("宽度:", ui::IDC_STATIC, 126, 46, 30, 10),
        ui::EditText(kFormatWidthId, 160, 44, 40, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::LText("个字符。", ui::IDC_STATIC, 204, 46, 50, 10),
        ui::GroupBox("字段", ui::IDC_STATIC, 126, 62, 96, 46),
        ui::AutoRadioButton("左对齐", kFormatFieldLeftId, 132, 74, 40, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("居中", kFormatFieldLeftId + 1, 176, 74, 40, 10),
        ui::AutoRadioButton("右对齐", kFormatFieldLeftId + 2, 132, 90, 40, 10),
        ui::GroupBox("文本", ui::IDC_STATIC, 226, 62, 96, 46),
        ui::AutoRadioButton("左对齐", kFormatTextLeftId, 232, 74, 40, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::AutoRadioButton("居中", kFormatTextLeftId + 1, 276, 74, 40, 10),
        ui::AutoRadioButton("右对齐", kFormatTextLeftId + 2, 232, 90, 40, 10),
        ui::AutoCheckBox("列排序时将数值取绝对值。", kFormatAbsoluteId, 126, 114, 196, 10, ui::WS_GROUP | ui::WS_TABSTOP),
        ui::LText("颜色:", ui::IDC_STATIC, 126, 132, 30, 10),
        ui::ComboBoxItem(kFormatColourId, 160, 130, 162, 160, drop | ui::CBS_OWNERDRAWFIXED),
        ui::AutoCheckBox("列文本和行文本使用同样的颜色。", kFormatSameColourId, 126, 148, 196, 10, ui::WS_TABSTOP),
        ui::LText("属性:", ui::IDC_STATIC, 126, 166, 30, 10),
        ui::ComboBoxItem(kFormatDecorationId, 160, 164, 162, 120, drop),
        ui::DefPushButton("确定", ui::IDOK, 216, 192, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 272, 192, 50, 14),
    };
    return t;
}

LineStyleItem ColourEntry(int32_t colour, const std::string& name, int32_t id) {
    LineStyleItem item;
    item.value = colour;
    // Cut one byte short of the array to leave room for the ending zero.
    const std::string cut = base::TruncateText(name, sizeof item.text - 1);
    std::copy(cut.begin(), cut.end(), item.text);
    item.id = id;
    return item;
}

}  // namespace

// An index outside the table, including -1 for no selection, gives no flags.
int32_t TypeFlags(int index) { return index >= 0 && index < 8 ? kTypeFlags[index] : 0; }
int32_t DecorationFlags(int index) { return index >= 0 && index < 6 ? kDecorationFlags[index] : 0; }

// Finds the first matching bit from the lowest up. 0xA000000 stops at 0x2000000 and gives 5;
// 0x8000000 alone matches nothing in the list and gives 7. A flag word of -1 means not set and
// gives no selection.
int TypeIndexOf(int32_t f) {
    if (f == -1) return -1;
    const int32_t order[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000, 0x4000000};
    for (int i = 0; i < 7; ++i)
        if (f & order[i]) return i;
    return 7;
}

// The automatic bit wins over the others, and an unset word counts as automatic. For the pairs,
// 0x600 reaches the fourth test and gives 4, while 0xC00 fails it because of the sign bit and
// gives 5.
int DecorationIndexOf(int32_t f) {
    if (f == -1 || (f & 0x100)) return 0;
    const bool up = f & 0x200, line = f & 0x400, sign = f & 0x800;
    if (up && !line && !sign) return 1;
    if (line && !up && !sign) return 2;
    if (sign && !up && !line) return 3;
    if ((up || line) && !sign) return 4;
    return 5;
}

// Alignment sits in the low two bits, with 2 winning over 1: the word 21 has bit 1 but not bit 2,
// so it reads as 1, centred.
int AlignmentOf(int32_t word) { return (word & 2) ? 2 : (word & 1) ? 1 : 0; }
int32_t WithAlignment(int32_t word, int alignment) {
    // A negative alignment means no button was chosen, so the word stays as it is. Otherwise only
    // the low two bits change: 21 with alignment 2 becomes 20 | 2 = 22.
    if (alignment < 0) return word;
    return (word & ~3) | (alignment == 2 ? 2 : alignment == 1 ? 1 : 0);
}

BEGIN_MESSAGE_MAP(CDlgTableColSetting, CTavBaseDialog)
ON_CONTROL(ui::CBN_SELCHANGE, kFormatSourceId, OnSourceChange)
ON_CONTROL(ui::LBN_SELCHANGE, kFormatFieldsId, OnFieldChange)
ON_CONTROL(ui::LBN_SELCANCEL, kFormatFieldsId, OnFieldSelCancel)
ON_CONTROL(ui::CBN_SELCHANGE, kFormatTypeId, OnTypeChange)
ON_CONTROL(ui::EN_CHANGE, kFormatNameId, OnNameChange)
ON_CONTROL(ui::BN_CLICKED, kFormatAllFieldsId, OnAllFields)
END_MESSAGE_MAP()

CDlgTableColSetting::CDlgTableColSetting(ui::Window* parent) : CTavBaseDialog(kColumnFormatId, parent) {}

int CDlgTableColSetting::DoModal() {
    // The template is this dialog's own record (its id is the column-set prompt's in the module).
    InitModalIndirect(FormatTemplate(), m_pParentWnd);
    return CTavBaseDialog::DoModal();
}

void CDlgTableColSetting::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    // Each UpdateData call comes through here, but the colour box may be attached only once.
    if (!m_colours.m_hWnd) ui::DDX_Control(pDX, kFormatColourId, m_colours);
    ui::DDX_Text(pDX, kFormatNameId, m_name);
    ui::DDX_Text(pDX, kFormatWidthId, m_width);
    ui::DDX_CBIndex(pDX, kFormatTypeId, m_type);
    ui::DDX_CBIndex(pDX, kFormatDecorationId, m_decoration);
    ui::DDX_Radio(pDX, kFormatFieldLeftId, m_fieldAlign);
    ui::DDX_Radio(pDX, kFormatTextLeftId, m_textAlign);
    ui::DDX_Check(pDX, kFormatAbsoluteId, m_absolute);
    ui::DDX_Check(pDX, kFormatSameColourId, m_sameColour);
    ui::DDX_Check(pDX, kFormatAllFieldsId, m_allFields);
}

// Columns handed in by the caller take the place of the group's own. The row's item data holds the
// column id, which is the only way back from a row to its definition. A name to select that is
// empty or not found falls back to the first row.
void CDlgTableColSetting::FillFields(const std::string& group, const std::string& select) {
    ui::DlgItemRef<ui::ListBox> fields(this, kFormatFieldsId);
    fields->ResetContent();
    if (!m_columns.empty()) {
        for (const auto& [text, id] : m_columns) fields->SetItemData(fields->AddString(text.c_str()), id);
    } else if (CMapWordToPtrEx* entries = FindColumnGroup(group)) {
        for (const auto& [id, def] : entries->Entries())
            if (def) fields->SetItemData(fields->AddString(GetColumnName(id).c_str()), id);
    }
    int at = select.empty() ? 0 : fields->FindStringExact(-1, select.c_str());
    if (at < 0) at = 0;
    if (fields->GetCount() > 0) fields->SetCurSel(at);
}

bool CDlgTableColSetting::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_colours.SetMode(CLineStyleComboBox::kColour);
    // Has to be the first entry: ShowColumn selects index 0 when a column's colour id is not in
    // the list.
    m_colours.AddItem(ColourEntry(int32_t(ui::GetSysColor(ui::COLOR_WINDOW)), "自动", kAutoColour));
    for (const ColorProperty* item : GetPublicData()->GetColorPropertyList())
        m_colours.AddItem(ColourEntry(int32_t(item->colour), item->name, item->id));
    for (const char* name : kTypeNames) SendDlgItemMessage(kFormatTypeId, ui::CB_ADDSTRING, 0, ui::LPARAM(name));
    for (const char* name : kDecorationNames) SendDlgItemMessage(kFormatDecorationId, ui::CB_ADDSTRING, 0, ui::LPARAM(name));
    ui::DlgItemRef<ui::ComboBox> sources(this, kFormatSourceId);
    if (!m_columns.empty()) {
        // With a fixed set of columns there is no group to choose from.
        sources->EnableWindow(false);
    } else {
        for (const auto& [name, kind] : ColumnGroupNames())
            if (kind != kGroupInternal) sources->AddString(name.c_str());
        sources->SelectString(-1, m_groupName.c_str());
    }
    FillFields(m_groupName, m_fieldName);
    ShowColumn(-1);
    return true;
}

// An index of -1 means the selected row or, in all-fields mode, a blank form that belongs to no
// single column.
void CDlgTableColSetting::ShowColumn(int index) {
    ui::DlgItemRef<ui::ListBox> fields(this, kFormatFieldsId);
    if (m_allFields && index == -1) {
        m_name.clear();
        m_width.clear();
        m_fieldAlign = m_textAlign = m_decoration = m_type = -1;
        m_absolute = m_sameColour = 0;
        UpdateData(false);
        m_colours.SetCurSel(-1);
        return;
    }
    const int row = index >= 0 ? index : fields->GetCurSel();
    if (row < 0) return;
    GridColumnDef* def = GetColumnDef(uint16_t(fields->GetItemData(row)));
    if (!def) return;
    const int32_t flags = def->columnFlags;
    m_name = def->text;
    m_type = TypeIndexOf(flags);
    m_decoration = DecorationIndexOf(flags);
    // An unset flag word is -1, which has all bits on; without this test both boxes would appear
    // checked.
    m_absolute = flags != -1 && (flags & 0x800000) ? 1 : 0;
    m_sameColour = flags != -1 && (flags & 0x1000) ? 1 : 0;
    m_width = base::Format("%i", int(def->savedWidthChars));
    m_fieldAlign = AlignmentOf(def->headerFormat);
    m_textAlign = AlignmentOf(def->cellFormat);
    // Writing the name box raises its change notice, and OnNameChange would then replace the list
    // row. The blank form above needs no such guard, since OnNameChange also returns in all-fields
    // mode.
    m_updatingName = true;
    UpdateData(false);
    m_updatingName = false;
    // Meant for the two numeric types, but the box also stays usable while it is checked, so that
    // it can be cleared.
    const bool absoluteAllowed = flags == -1 || m_absolute || m_type == 1 || m_type == 2;
    if (ui::Window* box = GetDlgItem(kFormatAbsoluteId)) box->EnableWindow(absoluteAllowed);
    if (m_colours.SelectById(def->colourId) < 0) m_colours.SetCurSel(0);
}

// Copies the form into one definition. In single-field mode an unchosen alignment counts as left;
// in all-fields mode it changes nothing.
void CDlgTableColSetting::ApplyTo(GridColumnDef* def, bool allFields) {
    // Unset flags start from zero, or the steps below would keep stray bits of -1.
    int32_t flags = def->columnFlags == -1 ? 0 : def->columnFlags;
    // The old type bits go out first, so a column of type 0x10000 changed to index 5 ends with
    // 0xA000000 only.
    if (m_type >= 0) flags = (flags & ~kTypeBits) | TypeFlags(m_type);
    if (m_decoration >= 0) flags = (flags & ~kDecorationBits) | DecorationFlags(m_decoration);
    flags = m_absolute ? flags | 0x800000 : flags & ~0x800000;
    flags = m_sameColour ? flags | 0x1000 : flags & ~0x1000;
    flags &= ~kFixedColumn;
    // The best width shows as unchosen: it is cleared, or set on every row in all-fields mode.
    flags = allFields ? flags | kBestWidth : flags & ~kBestWidth;
    def->columnFlags = flags;
    // A name belongs to one column; in all-fields mode it would give them all the same text.
    if (!allFields && !m_name.empty()) def->text = m_name;
    if (!m_width.empty()) {
        // The fraction is dropped, so "12.7" stores 12, and text that does not start with a number
        // stores 0.
        const auto width = static_cast<int8_t>(static_cast<long>(std::strtod(m_width.c_str(), nullptr)) & 0xFF);
        def->widthChars = def->savedWidthChars = width;
    }
    // A header format that was never set starts from 21 before the alignment is put in.
    def->headerFormat = WithAlignment(def->headerFormat == -1 ? 21 : def->headerFormat,
                                      allFields ? m_fieldAlign : std::max(0, m_fieldAlign));
    def->cellFormat = WithAlignment(def->cellFormat, allFields ? m_textAlign : std::max(0, m_textAlign));
    if (const LineStyleItem* colour = m_colours.Selected()) {
        // Choosing the automatic entry clears the column's colour for a single field; for all
        // fields it leaves each colour as it was.
        if (colour->id != kAutoColour)
            def->colourId = colour->id;
        else if (!allFields)
            def->colourId = -1;
    }
}

void CDlgTableColSetting::StoreColumn(int index) {
    UpdateData(true);
    ui::DlgItemRef<ui::ListBox> fields(this, kFormatFieldsId);
    // Each row is stored by a call with its own index, which skips this branch, so the recursion
    // goes one level deep.
    if (m_allFields && index == -1) {
        for (int i = 0; i < fields->GetCount(); ++i) StoreColumn(i);
        return;
    }
    const int row = index >= 0 ? index : fields->GetCurSel();
    if (row < 0) return;
    const auto id = uint16_t(fields->GetItemData(row));
    GridColumnDef* def = GetColumnDef(id);
    if (!def) return;
    ApplyTo(def, m_allFields != 0);
    WriteColumnProperty(id, def, nullptr);
}

void CDlgTableColSetting::OnSourceChange() {
    // Edits are stored while the list still shows the old group; after FillFields the selected row
    // would be a different column.
    StoreColumn(-1);
    ui::DlgItemRef<ui::ComboBox> sources(this, kFormatSourceId);
    const int at = sources->GetCurSel();
    if (at < 0) return;
    FillFields(sources->GetLBText(at), std::string());
    ShowColumn(-1);
}

void CDlgTableColSetting::OnFieldChange() {
    UpdateData(true);
    // Both boxes are off in all-fields mode. The source box also stays off when the caller
    // supplied the columns.
    for (int id : {kFormatNameId, kFormatSourceId})
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(!m_allFields && (id != kFormatSourceId || m_columns.empty()));
    ShowColumn(-1);
}

void CDlgTableColSetting::OnTypeChange() {
    const int type = int(SendDlgItemMessage(kFormatTypeId, ui::CB_GETCURSEL));
    const bool allowed = type >= 0 && type != 0 && type != 3;
    if (ui::Window* box = GetDlgItem(kFormatAbsoluteId)) box->EnableWindow(allowed);
}

void CDlgTableColSetting::OnNameChange() {
    if (m_updatingName || m_allFields) return;
    UpdateData(true);
    ui::DlgItemRef<ui::ListBox> fields(this, kFormatFieldsId);
    const int at = fields->GetCurSel();
    if (at < 0) return;
    // A list box cannot change a row's text in place, so the row is deleted and inserted again at
    // the same index. Its column id is taken out first and put back, since it goes away with the
    // old row.
    const uintptr_t data = fields->GetItemData(at);
    fields->DeleteString(ui::UINT(at));
    fields->InsertString(at, m_name.c_str());
    fields->SetItemData(at, data);
    fields->SetCurSel(at);
}

void CDlgTableColSetting::OnAllFields() {
    UpdateData(true);
    if (ui::Window* fields = GetDlgItem(kFormatFieldsId)) fields->EnableWindow(!m_allFields);
    // In this mode confirming stores the form and keeps the dialog open, so the buttons are
    // relabelled as save and close. OnFieldChange then updates the other boxes and reloads or
    // blanks the form.
    SetDlgItemText(ui::IDOK, m_allFields ? "保存" : "确定");
    SetDlgItemText(ui::IDCANCEL, m_allFields ? "关闭" : "取消");
    OnFieldChange();
}

void CDlgTableColSetting::OnOK() {
    StoreColumn(-1);
    if (!m_allFields) EndDialog(ui::IDOK);
}

void CDlgTableColSetting::OnCancel() {
    // The button reads as close in all-fields mode, and closing stores the form first. For a
    // single field, cancelling writes nothing.
    if (m_allFields) StoreColumn(-1);
    EndDialog(ui::IDCANCEL);
}

void InstallColumnFormat() {
    SetColumnFormatOpener([](const ColumnFormatRequest& request, ui::Window* parent) {
        CDlgTableColSetting dialog(parent);
        // The request has to be copied in before DoModal, because OnInitDialog fills the lists
        // from these members.
        dialog.m_groupName = request.groupName;
        dialog.m_fieldName = request.fieldName;
        dialog.m_columns = request.tableColumns;
        return dialog.DoModal();
    });
}

}  // namespace dialogs

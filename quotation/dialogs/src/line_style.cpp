/*
 * Lets the user pick line widths, colours and dash styles from drop-down lists that draw a sample
 * of each choice. The same combo class serves a property page and a small dialog; a second page
 * edits a set of numeric levels. Each owner copies its values into the controls when it opens and
 * takes them back only on OK or apply. LineStyleSheet connects the style page to the drawing tools
 * once InstallLinePropertySheet has run. The dialog templates at the end must be registered before
 * any of these windows is created, since they are found by id.
 */
#include "dialogs/line_style.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "chart/public_data.h"
#include "common/ui/settings_page.h"
#include "tools/draw_tool.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/property_sheet.h"

namespace dialogs {
namespace {

constexpr ui::COLORREF kSelectedFrame = 0x00FA7D00;

struct NamedColour {
    const char* name;
    ui::COLORREF colour;
};
// A COLORREF holds red in its lowest byte, so blue is 0xFF0000 and red is 0x0000FF, the reverse of
// the usual web notation.
constexpr NamedColour kColours[] = {
    {"黑色", 0x000000}, {"蓝色", 0xFF0000},   {"藏青色", 0xFFFF00},   {"绿色", 0x00FF00},
    {"粉红色", 0xFF00FF}, {"红色", 0x0000FF}, {"黄色", 0x00FFFF},     {"白色", 0xFFFFFF},
    {"深蓝色", 0x800000}, {"深青色", 0x808000}, {"深绿色", 0x008000}, {"深粉红色", 0x800080},
    {"深红色", 0x000080}, {"褐色", 0x008080}, {"灰色", 0x808080},     {"亮灰色", 0xC0C0C0},
};
constexpr int kPenStyles[] = {ui::PS_SOLID, ui::PS_DOT, ui::PS_DASH, ui::PS_DASHDOT, ui::PS_DASHDOTDOT};

// Cuts the text to the fixed buffer, leaving room for the terminating zero. With the default empty
// text the result serves as a search key for SelectByValue, or as a row whose sample fills the
// full width.
LineStyleItem Item(int32_t value, const char* text = "", int32_t id = 0) {
    LineStyleItem item;
    item.value = value;
    std::snprintf(item.text, sizeof item.text, "%s", base::TruncateText(text, sizeof item.text - 1).c_str());
    item.id = id;
    return item;
}

}  // namespace

// ---- the sample list

int CLineStyleComboBox::AddItem(const LineStyleItem& item) {
    // Each item is allocated on its own because the row stores its address: m_items may move its
    // elements as it grows, but the items stay where they are. They belong to the combo, so
    // callers must not free what ItemAt returns.
    m_items.push_back(std::make_unique<LineStyleItem>(item));
    const int index = AddString("");
    // A negative index means the list refused the row; the item then stays in m_items with no row
    // pointing to it.
    if (index >= 0) SetItemData(index, reinterpret_cast<std::uintptr_t>(m_items.back().get()));
    return index;
}

const LineStyleItem* CLineStyleComboBox::ItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return reinterpret_cast<const LineStyleItem*>(GetItemData(index));
}

// Compares the value only, ignoring text and id. If nothing matches, such as a width of 9 in a
// list of 1 to 7, the selection is cleared and -1 returned, so an earlier choice does not linger.
int CLineStyleComboBox::SelectByValue(const LineStyleItem& item) {
    for (int i = 0; i < GetCount(); ++i)
        if (const LineStyleItem* at = ItemAt(i); at && at->value == item.value) {
            SetCurSel(i);
            return i;
        }
    SetCurSel(-1);
    return -1;
}

int CLineStyleComboBox::SelectById(int id) {
    for (int i = 0; i < GetCount(); ++i)
        if (const LineStyleItem* at = ItemAt(i); at && at->id == id) {
            SetCurSel(i);
            return i;
        }
    SetCurSel(-1);
    return -1;
}

void CLineStyleComboBox::MeasureItem(ui::MEASUREITEMSTRUCT* mis) {
    ui::ClientDC dc(m_hWnd);
    // The metrics must come from the font the list really uses, not the default one of the new
    // device context. The old font goes back before the context is released.
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(SendMessage(ui::WM_GETFONT)));
    ui::TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    mis->itemHeight = ui::UINT(std::max(12, int(tm.tmHeight + tm.tmExternalLeading)));
}

// Windows asks for this order only when an owner-drawn combo has CBS_SORT. The templates below do
// not set it, so their rows stay in the order they were added. Comparing instead of subtracting
// avoids overflow with large values.
int CLineStyleComboBox::CompareItem(ui::COMPAREITEMSTRUCT* cis) {
    const auto* a = reinterpret_cast<const LineStyleItem*>(cis->itemData1);
    const auto* b = reinterpret_cast<const LineStyleItem*>(cis->itemData2);
    if (!a || !b) return 0;
    return a->value < b->value ? -1 : a->value > b->value ? 1 : 0;
}

void CLineStyleComboBox::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    // An id of -1 means there is no row to paint, as in an empty list.
    if (int(dis->itemID) < 0 || dis->itemID == ui::UINT(-1)) return;
    const auto* item = reinterpret_cast<const LineStyleItem*>(dis->itemData);
    if (!item) return;
    ui::DC* dc = ui::DC::FromHandle(dis->hDC);
    const ui::Rect r = dis->rcItem;
    dc->FillSolidRect(r, ui::RGB(255, 255, 255));
    // Keeps the gaps of dashed lines and the background of the text in the white just filled.
    dc->SetBkMode(ui::TRANSPARENT);
    const bool hasText = item->text[0] != 0;
    // With text the sample is a square at the left, otherwise it spans the row. In a row 14 high
    // the square is 12 wide and the text starts 14 from the left edge.
    const int sample = hasText ? r.Height() - 2 : r.Width() - 2;
    switch (m_mode) {
        case kWidth: {
            const int h = std::max(1, int(item->value));
            // Centres the bar: a width of 3 in a row 14 high starts 5 below the top.
            const int top = r.top + (r.Height() - h) / 2;
            dc->FillSolidRect(ui::Rect(r.left + 1, top, r.left + 1 + sample, top + h), ui::RGB(0, 0, 0));
            break;
        }
        case kColour: {
            ui::Rect swatch(r.left, r.top, r.left + sample, r.bottom);
            swatch.DeflateRect(1, 1);
            dc->FillSolidRect(swatch, ui::COLORREF(item->value));
            break;
        }
        case kPenStyle: {
            // The width stays 1 because Windows draws the dotted and dashed styles of such pens
            // only at that width; anything thicker comes out solid.
            ui::Pen pen(item->value, 1, ui::RGB(0, 0, 0));
            ui::HGDIOBJ old = dc->SelectObject(pen);
            const int y = r.top + r.Height() / 2;
            dc->MoveTo(r.left + 1, y);
            dc->LineTo(r.left + sample, y);
            // The pen must leave the device context before it is destroyed at the end of this
            // block, since GDI does not delete an object that is still selected.
            dc->SelectObject(old);
            break;
        }
        default:
            break;
    }
    if (hasText) {
        dc->SetTextColor(ui::RGB(0, 0, 0));
        ui::Rect text(r.left + r.Height(), r.top, r.right, r.bottom);
        dc->DrawText(item->text, int(std::strlen(item->text)), &text, ui::DT_SINGLELINE | ui::DT_VCENTER);
    }
    // Selection is shown by a frame drawn last, over the sample. The background stays white, so
    // the colours look the same whether selected or not.
    if (dis->itemState & ui::ODS_SELECTED) {
        ui::Brush frame(kSelectedFrame);
        dc->FrameRect(r, frame);
    }
}

// The mode belongs to the whole list and decides how DrawItem reads each value, so one combo must
// not mix entries from these three functions. Here the value is the thickness in pixels.
void AddWidthEntries(CLineStyleComboBox* combo) {
    combo->SetMode(CLineStyleComboBox::kWidth);
    for (int w = 1; w <= 7; ++w) combo->AddItem(Item(w));
}

void AddPenStyleEntries(CLineStyleComboBox* combo) {
    combo->SetMode(CLineStyleComboBox::kPenStyle);
    for (int style : kPenStyles) combo->AddItem(Item(style));
}

void AddColourEntries(CLineStyleComboBox* combo) {
    combo->SetMode(CLineStyleComboBox::kColour);
    for (const NamedColour& c : kColours) combo->AddItem(Item(int32_t(c.colour), c.name));
}

// ---- "线条风格"

BEGIN_MESSAGE_MAP(CLineStylePage, CTavPropertyPage)
ON_CONTROL(ui::BN_CLICKED, kExtendLeftId, OnExtendLeft)
ON_CONTROL(ui::BN_CLICKED, kExtendRightId, OnExtendRight)
END_MESSAGE_MAP()

CLineStylePage::CLineStylePage() : CTavPropertyPage(kLineStylePageId) {}

// DDX_Control ties the combo members to their windows in the first exchange, so the lists cannot
// be filled earlier. The line text is not exchanged here; OnInitDialog and OnApply handle it.
void CLineStylePage::DoDataExchange(ui::DataExchange* pDX) {
    CTavPropertyPage::DoDataExchange(pDX);
    ui::DDX_Control(pDX, kStyleComboId, m_styleCombo);
    ui::DDX_Control(pDX, kWidthComboId, m_widthCombo);
    ui::DDX_Control(pDX, kColourComboId, m_colourCombo);
    ui::DDX_Check(pDX, kExtendLeftId, m_extendLeft);
    ui::DDX_Check(pDX, kExtendRightId, m_extendRight);
}

bool CLineStylePage::OnInitDialog() {
    // The base call runs the first exchange, then the lists are filled, and only then can the
    // current values be selected. Another order would leave the lists empty or without a
    // selection.
    CTavPropertyPage::OnInitDialog();
    AddWidthEntries(&m_widthCombo);
    AddColourEntries(&m_colourCombo);
    AddPenStyleEntries(&m_styleCombo);
    m_widthCombo.SelectByValue(Item(m_width));
    m_colourCombo.SelectByValue(Item(int32_t(m_colour)));
    m_styleCombo.SelectByValue(Item(m_penStyle));
    // Options the caller does not allow are greyed out instead of hidden, so the page keeps its
    // layout.
    for (int id : {kExtendLeftId, kExtendLabelId, kExtendRightId})
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(m_extensionAllowed != 0);
    if (ui::Window* edit = GetDlgItem(kLineTextId)) {
        edit->EnableWindow(m_textAllowed != 0);
        if (m_textAllowed) edit->SetWindowText(m_text);
    }
    if (ui::Window* label = GetDlgItem(kLineTextLabelId)) label->EnableWindow(m_textAllowed != 0);
    return true;
}

void CLineStylePage::OnExtendLeft() { m_extendLeft = IsDlgButtonChecked(kExtendLeftId) ? 1 : 0; }
void CLineStylePage::OnExtendRight() { m_extendRight = IsDlgButtonChecked(kExtendRightId) ? 1 : 0; }

bool CLineStylePage::OnApply() {
    if (!UpdateData(true)) return false;
    const LineStyleItem* width = m_widthCombo.Selected();
    const LineStyleItem* style = m_styleCombo.Selected();
    const LineStyleItem* colour = m_colourCombo.Selected();
    // All three choices are checked before the first one is stored, so a list without a selection
    // refuses the apply and leaves width, style and colour as they were.
    if (!width || !style || !colour) return false;
    m_width = width->value;
    m_penStyle = style->value;
    m_colour = uint32_t(colour->value);
    if (ui::Window* edit = GetDlgItem(kLineTextId)) m_text = edit->GetWindowText();
    return true;
}

// The values are taken in OnApply; this override keeps the base handler from running.
void CLineStylePage::OnOK() {}

// ---- "直线状态"

BEGIN_MESSAGE_MAP(CLineStatPage, CTavPropertyPage)
ON_CONTROL_RANGE(ui::BN_CLICKED, kLevelCheckFirst, kLevelCheckFirst + kLevelCount - 1, OnLevelCheck)
END_MESSAGE_MAP()

CLineStatPage::CLineStatPage() : CTavPropertyPage(kLineStatPageId) {}

// Level i belongs to the edit field kLevelEditFirst + i and the check box kLevelCheckFirst + i, so
// both id ranges must stay consecutive. The check boxes are not read: a level is off when its text
// gives 0. A missing edit field leaves its level unchanged.
void CLineStatPage::DoDataExchange(ui::DataExchange* pDX) {
    CTavPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < kLevelCount; ++i) {
        ui::HWND edit = ui::GetDlgItem(m_hWnd, kLevelEditFirst + i);
        if (!edit) continue;
        double& level = m_levels[size_t(i)];
        if (pDX->m_bSaveAndValidate) {
            // A text that is no number reads as 0; negative levels are off.
            level = std::max(0.0, std::strtod(ui::GetWindowText(edit).c_str(), nullptr));
        } else {
            // Six decimals are written, so 0.618 appears as "0.618000". A level that is off
            // appears as an empty field.
            ui::SetWindowText(edit, level > 0 ? base::Format("%lf", level) : std::string());
        }
    }
}

bool CLineStatPage::OnInitDialog() {
    CTavPropertyPage::OnInitDialog();
    for (int i = 0; i < kLevelCount; ++i) {
        // No separate on/off flag is stored: the check mark is derived from the level being above
        // 0.
        const bool on = m_levels[size_t(i)] > 0;
        ui::CheckDlgButton(m_hWnd, kLevelCheckFirst + i, on ? 1 : 0);
        if (!on)
            if (ui::Window* edit = GetDlgItem(kLevelEditFirst + i)) edit->EnableWindow(false);
    }
    return true;
}

void CLineStatPage::OnLevelCheck(ui::UINT id) {
    ui::Window* edit = GetDlgItem(kLevelEditFirst + int(id) - kLevelCheckFirst);
    if (!edit) return;
    if (IsDlgButtonChecked(int(id))) {
        // A disabled window cannot take the focus, so enabling comes first.
        edit->EnableWindow(true);
        edit->SetFocus();
    } else {
        // Clearing the text is what switches the level off, because the next exchange reads an
        // empty field as 0.
        edit->SetWindowText("");
        edit->EnableWindow(false);
    }
}

bool CLineStatPage::OnApply() { return UpdateData(true); }

// Moves the active levels to the front in their old order and fills the rest with 0: 0.382, 0,
// 0.618 becomes 0.382, 0.618, 0. Each input adds at most one output, so n stays within the array.
std::array<double, kLevelCount> CompactLevels(const std::array<double, kLevelCount>& levels) {
    std::array<double, kLevelCount> out{};
    size_t n = 0;
    for (double level : levels)
        if (level > 0) out[n++] = level;
    return out;
}

// ---- "设置线条风格"

CDlgSetLineStyle::CDlgSetLineStyle(ColorProperty* item, ui::Window* parent)
    : CTavBaseDialog(kSetLineStyleId, parent), m_item(item) {}

void CDlgSetLineStyle::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Control(pDX, kStyleComboId, m_styleCombo);
    ui::DDX_Control(pDX, kWidthComboId, m_widthCombo);
}

bool CDlgSetLineStyle::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    AddWidthEntries(&m_widthCombo);
    AddPenStyleEntries(&m_styleCombo);
    // Without an item the lists are still filled, but nothing is selected and OnOK has nothing to
    // change.
    if (m_item) {
        m_widthCombo.SelectByValue(Item(m_item->penWidth));
        m_styleCombo.SelectByValue(Item(m_item->penStyle));
    }
    return true;
}

// Writes straight into the caller's ColorProperty, which must therefore outlive the dialog. Unlike
// the property page, a list without a selection does not block closing; that one property just
// keeps its value.
void CDlgSetLineStyle::OnOK() {
    if (m_item) {
        if (const LineStyleItem* width = m_widthCombo.Selected()) m_item->penWidth = width->value;
        if (const LineStyleItem* style = m_styleCombo.Selected()) m_item->penStyle = style->value;
    }
    EndDialog(ui::IDOK);
}

// ---- the drawings' property sheet

namespace {

class LineStyleSheet : public chart_tools::LinePropertySheet {
  public:
    // Works on a copy held by the page and writes back only after OK. On cancel, or when there are
    // no properties, it returns false and changes nothing.
    bool Edit(std::string_view, chart_tools::LineProperties* properties) override {
        if (!properties) return false;
        CQXPropertySheetBase sheet("属性", ui::Window::FromHandle(ui::GetActiveWindow()));
        // Must be set before DoModal builds the sheet. Without an Apply button, OK is the one way
        // to accept changes.
        sheet.m_psh.dwFlags |= ui::PSH_NOAPPLYNOW;
        CLineStylePage page;
        page.m_penStyle = properties->penStyle;
        page.m_width = properties->penWidth;
        page.m_colour = properties->colour;
        // The tools keep no open ends of their own here.
        page.m_extensionAllowed = 0;
        sheet.AddPage(&page);
        if (sheet.DoModal() != ui::IDOK) return false;
        properties->penStyle = page.m_penStyle;
        properties->penWidth = page.m_width;
        properties->colour = page.m_colour;
        return true;
    }
};

}  // namespace

void InstallLinePropertySheet() {
    // Static, because the drawing tools are given its address and may use it long after this
    // function returns. Calling again hands over the same object.
    static LineStyleSheet sheet;
    chart_tools::SetLinePropertySheet(&sheet);
}

// ---- templates

void RegisterLineStyleTemplates(ui::ResourceModule* module) {
    // A drop-down list takes no typed text, so only the prepared rows can be chosen. The
    // owner-draw style makes Windows call DrawItem for them.
    const std::uint32_t comboStyle = ui::CBS_DROPDOWNLIST | ui::CBS_OWNERDRAWFIXED | ui::WS_VSCROLL | ui::WS_TABSTOP;
    ui::DialogTemplate style;
    // The ids used here must match those the page and dialog constructors pass to their base
    // classes.
    style.id = kLineStylePageId;
    style.caption = "线条风格";
    style.style = ui::kChildDialogStyle | ui::WS_CAPTION;
    style.cx = 200;
    style.cy = 120;
    style.fontFace = "宋体";
    style.items = {
        ui::LText("宽度:", ui::IDC_STATIC, 12, 14, 30, 10),
        ui::ComboBoxItem(kWidthComboId, 48, 12, 100, 120, comboStyle),
        ui::LText("颜色:", ui::IDC_STATIC, 12, 32, 30, 10),
        ui::ComboBoxItem(kColourComboId, 48, 30, 100, 160, comboStyle),
        ui::LText("风格:", ui::IDC_STATIC, 12, 50, 30, 10),
        ui::ComboBoxItem(kStyleComboId, 48, 48, 100, 100, comboStyle),
        ui::LText("延伸：", kExtendLabelId, 12, 70, 30, 10),
        ui::AutoCheckBox("向左", kExtendLeftId, 48, 69, 40, 10, ui::WS_TABSTOP),
        ui::AutoCheckBox("向右", kExtendRightId, 96, 69, 40, 10, ui::WS_TABSTOP),
        ui::LText("文字：", kLineTextLabelId, 12, 90, 30, 10),
        ui::EditText(kLineTextId, 48, 88, 140, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
    };
    ui::AddDialogTemplate(module, std::move(style));

    ui::DialogTemplate stat;
    stat.id = kLineStatPageId;
    stat.caption = "直线状态";
    stat.style = ui::kChildDialogStyle | ui::WS_CAPTION;
    stat.cx = 200;
    stat.cy = 120;
    stat.fontFace = "宋体";
    for (int i = 0; i < kLevelCount; ++i) {
        // Three pairs per row: level 4 lands at x 72, y 34. A height of 120 holds five such rows,
        // or 15 levels. The check box goes in before its edit field so that Tab reaches them in
        // that order.
        const int x = 8 + (i % 3) * 64;
        const int y = 10 + (i / 3) * 24;
        stat.items.push_back(ui::AutoCheckBox("", kLevelCheckFirst + i, x, y + 1, 10, 10, ui::WS_TABSTOP));
        stat.items.push_back(ui::EditText(kLevelEditFirst + i, x + 12, y, 46, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    }
    ui::AddDialogTemplate(module, std::move(stat));

    ui::DialogTemplate dialog;
    dialog.id = kSetLineStyleId;
    dialog.caption = "设置线条风格";
    dialog.cx = 160;
    dialog.cy = 74;
    dialog.fontFace = "宋体";
    dialog.items = {
        ui::LText("风格:", ui::IDC_STATIC, 10, 12, 28, 10),
        ui::ComboBoxItem(kStyleComboId, 40, 10, 110, 100, comboStyle),
        ui::LText("宽度:", ui::IDC_STATIC, 10, 32, 28, 10),
        ui::ComboBoxItem(kWidthComboId, 40, 30, 110, 120, comboStyle),
        ui::DefPushButton("确定", ui::IDOK, 44, 54, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 100, 54, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(dialog));
}

}  // namespace dialogs

/*
 * Edits a drawn line through a property sheet: one page for pen style, width, colour and end
 * extensions, and an optional one for the ratios. EditDrawLineProperties copies the line into a
 * LineStyleRecord, EditObjectProperties runs the sheet on copies held by the pages, and
 * ApplyStyleToLine puts the accepted values on the line. Because the pages work on copies, any
 * result but OK leaves the caller's data as it was. CViewCutPage::RunLineCommand is the way in
 * from a chart page.
 */
#include "pages/object_properties.h"

#include <algorithm>
#include <cstdio>

#include "chart/user_line_base.h"
#include "common/ui/property_sheet_base.h"
#include "pages/cut_page.h"
#include "pages/page_cells.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/messages.h"
#include "ui/system.h"

namespace {

constexpr const char* kPenStyleNames[] = {"实线", "虚线", "点线", "点划线", "双点划线"};
// Also the bound for a stored pen style: with five names the valid indexes are 0 to 4.
constexpr int kPenStyleCount = int(sizeof kPenStyleNames / sizeof *kPenStyleNames);
constexpr int kMaxPenWidth = 5;

ui::DialogTemplate PageTemplate(const char* caption, int cx, int cy) {
    ui::DialogTemplate t;
    t.caption = caption;
    t.style = ui::kChildDialogStyle;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "宋体";
    t.pointSize = 9;
    return t;
}

ui::DialogTemplate LineStyleTemplate() {
    ui::DialogTemplate t = PageTemplate("线型", 180, 112);
    // The colour button has no caption and is owner-drawn, so its look comes from
    // LineColourSwatch::DrawItem once the page has subclassed it.
    t.items = {
        ui::LText("线型:", ui::IDC_STATIC, 12, 14, 34, 10),
        ui::ComboBoxItem(kLineStyleComboId, 50, 12, 90, 80, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::LText("线宽:", ui::IDC_STATIC, 12, 34, 34, 10),
        ui::ComboBoxItem(kLineWidthComboId, 50, 32, 90, 80, ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP),
        ui::LText("颜色:", ui::IDC_STATIC, 12, 54, 34, 10),
        ui::PushButton("", kLineColourButtonId, 50, 52, 90, 13, ui::BS_OWNERDRAW),
        ui::AutoCheckBox("左端延长", kLineLeftOpenId, 12, 78, 70, 12),
        ui::AutoCheckBox("右端延长", kLineRightOpenId, 90, 78, 70, 12),
    };
    return t;
}

ui::DialogTemplate LineStatTemplate() {
    ui::DialogTemplate t = PageTemplate("比例", 180, 112);
    // Two columns of six: "1:" .. "12:" with an edit of a percentage each.
    for (int i = 0; i < kLineStatCount; ++i) {
        // For i = 7 this gives the right column (x 96) and its second row (y 10 + 1 * 16 = 26),
        // labelled "8:". The edit's id is the first id plus i, which is how the page maps an edit
        // to its slot in values.
        const int x = i < 6 ? 12 : 96;
        const int y = 10 + (i % 6) * 16;
        char label[8];
        std::snprintf(label, sizeof label, "%d:", i + 1);
        t.items.push_back(ui::RText(label, ui::IDC_STATIC, x, y + 2, 14, 10));
        t.items.push_back(ui::EditText(kLineStatFirstEditId + i, x + 18, y, 50, 12,
                                       ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    }
    return t;
}

}  // namespace

// The colour button shows the colour itself.
class LineColourSwatch : public ui::Button {
  public:
    // Keeps a pointer to the colour, not a copy: each draw reads the current value, so a change
    // needs only a repaint. The colour must outlive the button.
    explicit LineColourSwatch(const ui::COLORREF* colour) : colour_(colour) {}
    void DrawItem(ui::DRAWITEMSTRUCT* item) override {
        ui::DC* dc = ui::DC::FromHandle(item->hDC);
        ui::Rect r = item->rcItem;
        dc->FillSolidRect(r, ui::GetSysColor(ui::COLOR_BTNFACE));
        dc->Draw3dRect(r, ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT),
                       ui::GetSysColor(ui::COLOR_BTNSHADOW));
        // The inset leaves a band of button face between the raised edge and the colour field.
        r.DeflateRect(3, 3);
        dc->FillSolidRect(r, *colour_);
        dc->Draw3dRect(r, 0, 0);
    }

  private:
    const ui::COLORREF* colour_;
};

LineStyleRecord StyleOfLine(const CDrawLine& line) {
    LineStyleRecord s;
    s.penStyle = line.penStyle;
    s.penWidth = line.penWidthX;
    s.colour = line.colour;
    s.leftOpen = (line.style & kLineLeftOpen) != 0;
    s.rightOpen = (line.style & kLineRightOpen) != 0;
    return s;
}

void ApplyStyleToLine(const LineStyleRecord& s, CDrawLine* line) {
    if (!line) return;
    line->penStyle = s.penStyle;
    line->penWidthX = s.penWidth;
    // The width lives in penWidthX alone, which is also the only part StyleOfLine reads back.
    line->penWidthY = 0;
    line->colour = s.colour;
    // Sets or clears just the bit of each end; the other bits of the line's style word stay as
    // they are.
    line->style = s.leftOpen ? (line->style | kLineLeftOpen) : (line->style & ~kLineLeftOpen);
    line->style = s.rightOpen ? (line->style | kLineRightOpen) : (line->style & ~kLineRightOpen);
}

CLineStylePage::CLineStylePage()
    : ui::PropertyPage(LineStyleTemplate()),
      chooseColour([this](ui::COLORREF* colour) {
          // The colour is written back only on OK, so a cancelled dialog leaves the caller's value
          // alone. OnCommand goes through the chooseColour member, so another chooser can be put
          // in its place.
          ui::ColorDialog dialog(*colour, 0, this);
          if (dialog.DoModal() != ui::IDOK) return false;
          *colour = dialog.GetColor();
          return true;
      }),
      swatch_(std::make_unique<LineColourSwatch>(&style.colour)) {}

CLineStylePage::~CLineStylePage() = default;

bool CLineStylePage::OnInitDialog() {
    // Both lists are filled before the base class initialises the page, since an index can only be
    // selected in a list that already has its entries.
    ui::DlgItemRef<ui::ComboBox> pens(this, kLineStyleComboId);
    ui::DlgItemRef<ui::ComboBox> widths(this, kLineWidthComboId);
    if (pens)
        for (const char* name : kPenStyleNames) pens->AddString(name);
    if (widths)
        for (int w = 1; w <= kMaxPenWidth; ++w) widths->AddString(std::to_string(w).c_str());
    swatch_->SubclassDlgItem(kLineColourButtonId, this);
    return ui::PropertyPage::OnInitDialog();
}

void CLineStylePage::DoDataExchange(ui::DataExchange* pDX) {
    // Styles and widths outside the lists show the first entry (a line read from an old file).
    int pen = style.penStyle >= 0 && style.penStyle < kPenStyleCount ? int(style.penStyle) : 0;
    // The list index is the width less one: width 3 selects index 2, while 0 or 9 falls back to
    // index 0.
    int width = style.penWidth >= 1 && style.penWidth <= kMaxPenWidth ? int(style.penWidth) - 1 : 0;
    int left = style.leftOpen, right = style.rightOpen;
    ui::DDX_CBIndex(pDX, kLineStyleComboId, pen);
    ui::DDX_CBIndex(pDX, kLineWidthComboId, width);
    ui::DDX_Check(pDX, kLineLeftOpenId, left);
    ui::DDX_Check(pDX, kLineRightOpenId, right);
    // When the controls are being filled the exchange ends here, so merely showing the page does
    // not alter the style. On saving, a style outside the list is replaced by the entry shown: a
    // pen style of 7 appears as the first entry and is stored as 0.
    if (!pDX->m_bSaveAndValidate) return;
    style.penStyle = std::clamp(pen, 0, kPenStyleCount - 1);
    // Turns the index back into a width. A combo box without a selection reports -1, which becomes
    // 0 and is raised to 1.
    style.penWidth = std::clamp(width + 1, 1, kMaxPenWidth);
    style.leftOpen = left != 0;
    style.rightOpen = right != 0;
}

bool CLineStylePage::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (ui::LOWORD(wParam) == kLineColourButtonId && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        // The chooser works on a copy, and style.colour changes only when a different colour was
        // accepted. The colour is not part of DoDataExchange; it is stored right here, where the
        // swatch reads it at its next draw.
        ui::COLORREF colour = style.colour;
        if (chooseColour && chooseColour(&colour) && colour != style.colour) {
            style.colour = colour;
            swatch_->Invalidate();
        }
        // The click counts as handled even when no new colour was chosen.
        return true;
    }
    return ui::PropertyPage::OnCommand(wParam, lParam);
}

CLineStatPage::CLineStatPage() : ui::PropertyPage(LineStatTemplate()) {}

// Reads count, which therefore has to be set before the sheet opens.
bool CLineStatPage::OnInitDialog() {
    // Only the drawing's own ratios can be edited.
    for (int i = count; i < kLineStatCount; ++i)
        if (ui::HWND edit = ui::GetDlgItem(m_hWnd, kLineStatFirstEditId + i))
            ui::EnableWindow(edit, false);
    return ui::PropertyPage::OnInitDialog();
}

void CLineStatPage::DoDataExchange(ui::DataExchange* pDX) {
    // A text that is no number keeps the page open with the edit focused.
    for (int i = 0; i < kLineStatCount; ++i)
        ui::DDX_Text(pDX, kLineStatFirstEditId + i, values[i]);
}

// Returns true only after OK. Until then nothing is written to items, and each part of items that
// is not given is left out of the update.
bool EditObjectProperties(ui::Window* parent, const ObjectPropertyItems& items,
                          const std::function<void(CQXDrawObj*)>& invalidate) {
    CQXPropertySheetBase sheet("属性", parent);
    // The edits take effect on OK only.
    sheet.m_psh.dwFlags |= ui::PSH_NOAPPLYNOW;
    CLineStylePage stylePage;
    CLineStatPage statPage;
    if (items.style) stylePage.style = *items.style;
    const int valueCount = std::clamp(items.valueCount, 0, kLineStatCount);
    const bool withValues = items.values && items.valueCount > 0;
    if (withValues) std::copy(items.values, items.values + valueCount, statPage.values);
    // Set for the ratio page even when that page is not added; with no values it is simply unused.
    statPage.count = valueCount;
    sheet.AddPage(&stylePage);
    if (withValues) sheet.AddPage(&statPage);
    const int result = sheet.DoModal();
    // The pages are declared after the sheet and so are destroyed before it. Taking them out first
    // keeps the sheet from holding pointers to pages that are gone.
    sheet.RemovePage(&statPage);
    sheet.RemovePage(&stylePage);
    if (result != ui::IDOK) return false;

    if (items.style) *items.style = stylePage.style;
    if (withValues) {
        // The ratios given come first, in their order; the emptied ones go to the end.
        std::fill(items.values, items.values + items.valueCount, 0.0);
        // Only values above zero are kept, closed up at the front: edits of 0.5, 0, 0.6, 0 come
        // back as 0.5, 0.6, 0, 0.
        int n = 0;
        for (int i = 0; i < valueCount; ++i)
            if (statPage.values[i] > 0) items.values[n++] = statPage.values[i];
    }
    if (items.line) {
        // The page's style is applied whether or not items.style was given, so a caller that
        // passes a line should pass its style too.
        ApplyStyleToLine(stylePage.style, items.line);
        // Without a section name the line itself changes but no settings are written for later
        // lines.
        if (!items.styleSection.empty()) {
            items.line->WriteLineSettings(items.styleSection);
            if (withValues)
                items.line->WritePercentValues(items.styleSection, items.values, valueCount);
        }
    }
    if (items.object && invalidate) invalidate(items.object);
    return true;
}

bool EditDrawLineProperties(ui::Window* parent, CDrawLine* line, const std::string& section,
                            bool withRatios) {
    if (!line) return false;
    LineStyleRecord style = StyleOfLine(*line);
    double ratios[kLineStatCount] = {};
    ObjectPropertyItems items;
    items.style = &style;
    items.styleSection = section;
    items.line = line;
    if (withRatios) {
        // Stored ratios are read only when there is a section to read them from; otherwise the
        // page starts with all zeros.
        if (!section.empty()) line->ReadPercentValues(section, ratios, kLineStatCount);
        items.values = ratios;
        items.valueCount = kLineStatCount;
    }
    // No invalidate callback is passed, because the repaint is done below through the line's own
    // figure.
    if (!EditObjectProperties(parent, items)) return false;
    if (line->figure) {
        // A copy is normalised, so the repaint gets an ordered rectangle while the line keeps its
        // corners as they were stored.
        ui::Rect area = line->rect;
        area.NormalizeRect();
        line->figure->Repaint(area);
    }
    return true;
}

void CViewCutPage::RunLineCommand(int command) {
    PageRegion* region = GetRegion();
    if (!region) return;
    // Zero asks for the property dialog of the current line; every other command is the region's
    // own.
    if (command != 0) {
        region->OnLineCommand(command);
        return;
    }
    // A tool's lines share their settings: the next line drawn with it starts with this style.
    CDrawLine* line = region->GetCurrentDrawLine();
    // The section name is built from the tool's command: toolCommand 7 gives "DrawLine7". The last
    // argument leaves out the ratio page.
    if (line && EditDrawLineProperties(this, line, "DrawLine" + std::to_string(line->toolCommand),
                                       false) &&
        m_hWnd)
        Invalidate(false);
}

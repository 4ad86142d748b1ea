/*
 * Draws a text on the chart and lets the user change it in place through a child edit window. A
 * key that is not an arrow goes to BeginEdit, which creates the edit or shows it again over the
 * text; Enter, Esc or loss of focus makes the edit hand its content to CommitEdit. That stores the
 * text, resizes the box and saves the figure's drawings. The edit points back to its owner, which
 * holds it and destroys its window.
 */
#include "tools/text_tool.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/minute_figure.h"
#include "shell/process_values.h"
#include "ui/commctrl.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"

namespace chart_tools {

namespace {

// Added to the measured width in both Draw and CommitEdit, so the two boxes agree.
constexpr int kTextMargin = 16;
constexpr int kMinEditSpaces = 18;

std::string Trimmed(const char* text) {
    std::string s(text);
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Lengths are compared first, which keeps the loop inside both strings. The unsigned casts matter
// because tolower is undefined for negative char values.
bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// ---- the edit ----

bool CDrawLEdit::PreTranslateMessage(ui::MSG* m) {
    // Enter, Delete, Esc and keys pressed with Ctrl, Shift or Tab held are dispatched here.
    // TranslateMessage must run as well, since it produces the WM_CHAR on which WindowProc
    // commits. A multi-line edit has its Esc swallowed.
    if (m->message == ui::WM_KEYDOWN) {
        const int key = int(m->wParam);
        const bool held = ui::GetKeyState(ui::VK_CONTROL) < 0 || ui::GetKeyState(ui::VK_SHIFT) < 0 ||
                          ui::GetKeyState(ui::VK_TAB) < 0;
        if (key == ui::VK_RETURN || key == ui::VK_DELETE || key == ui::VK_ESCAPE || held) {
            // Straight to the edit: the frame's accelerators and dialog keys never see it.
            if (!(key == ui::VK_ESCAPE && (GetStyle() & ui::ES_MULTILINE))) {
                ui::TranslateMessage(m);
                ui::DispatchMessage(m);
            }
            return true;
        }
    }
    return ui::Edit::PreTranslateMessage(m);
}

// The window is hidden, not destroyed, so BeginEdit can use it again.
void CDrawLEdit::Commit() {
    if (owner_) owner_->CommitEdit(GetWindowText());
    ShowWindow(ui::SW_HIDE);
}

ui::LRESULT CDrawLEdit::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_KILLFOCUS) {
        // The edit finishes its own focus handling before Commit reads the text and hides it.
        const ui::LRESULT result = ui::Edit::WindowProc(message, wParam, lParam);
        Commit();
        return result;
    }
    // Esc keeps what was typed, as Enter does.
    if (message == ui::WM_CHAR && (wParam == 13 || wParam == 27)) Commit();
    return ui::Edit::WindowProc(message, wParam, lParam);
}

// ---- the text ----

CDrawLText::CDrawLText(const ui::Rect& rect, DrawLineFigure* figure)
    : CDrawLRect(rect, figure, "Text") {
    std::strncpy(text_, kPlaceholder, sizeof text_ - 1);
}

CDrawLText::~CDrawLText() {
    // The window must go before edit_ frees the object behind it. IsWindow covers a window already
    // destroyed along with its parent.
    if (edit_ && edit_->IsWindow()) edit_->DestroyWindow();
}

void CDrawLText::SetText(std::string_view text) {
    // The whole buffer is cleared because Serialize writes all of it, and old characters would
    // otherwise reach the record. The copy leaves room for the terminator: 300 characters are cut
    // to 255.
    std::memset(text_, 0, sizeof text_);
    std::memcpy(text_, text.data(), std::min(text.size(), sizeof text_ - 1));
}

void CDrawLText::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (!figure || !dc) return;
    const ui::Point a = figure->DataPointToScreen(points[0]);
    const ui::Point b = figure->DataPointToScreen(points[1]);
    rect = ui::Rect(a.x, a.y, b.x, b.y);
    if (!Intersects(clip)) return;
    const ui::HFONT font = GetPublicData()->GetFont(kFontFigureText);
    const ui::HGDIOBJ oldFont = font ? dc->SelectObject(font) : 0;
    // Measured after the font is selected, or the box would fit another font. The second anchor
    // has no say in the size.
    const ui::Size size = dc->GetTextExtent(text_);
    rect = ui::Rect(rect.left, rect.top, rect.left + size.cx + kTextMargin, rect.top + size.cy);
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    {
        ui::Pen pen(penStyle, penWidthX, colour);
        const ui::HGDIOBJ oldPen = SelectPen(dc, pen.handle());
        DrawShape(dc);
        if (oldPen) dc->SelectObject(oldPen);
    }
    if (figure->IsCurrentDrawing(this)) DrawTracker(dc, 1, clip);
    dc->SetBkMode(oldBk);
    if (oldFont) dc->SelectObject(oldFont);
}

void CDrawLText::DrawShape(ui::DC* dc) {
    // The text stands on its top edge: it is not drawn when that edge is off the plot.
    const CMathBreakLine top = Segment(1);
    if (top.IsEmpty()) return;
    // Trimming affects the display alone; text_ keeps the spaces the user typed.
    const std::string shown = " " + Trimmed(text_);
    const ui::COLORREF old = dc->SetTextColor(colour);
    dc->TextOut(top.First().x, top.First().y + 1, shown);
    dc->SetTextColor(old);
}

void CDrawLText::DrawFrame(ui::DC* dc) {
    for (int i : {1, 3, 5, 7}) DrawSegment(dc, Segment(i));
}

void CDrawLText::DrawXor(ui::DC* dc, int penStyleOr5) {
    if (!dc) return;
    // The value 5 asks for the tool's own pen style; other values are used as the style itself.
    const int styleUsed = penStyleOr5 == 5 ? penStyle : penStyleOr5;
    ui::Pen pen(styleUsed, penWidthX, colour);
    const ui::HGDIOBJ oldPen = SelectPen(dc, pen.handle());
    const int oldMix = dc->SetROP2(ui::R2_XORPEN);
    const int oldBk = dc->SetBkMode(ui::TRANSPARENT);
    DrawShape(dc);
    dc->SetBkMode(oldBk);
    dc->SetROP2(oldMix);
    if (oldPen) dc->SelectObject(oldPen);
}

// A hit on the text returns -1 before the handles are tried. With startDrag set, a press elsewhere
// sends the edit a focus-loss message, which its WindowProc turns into a commit; plain hovering
// leaves the edit open.
int CDrawLText::HitTest(int x, int y, bool startDrag) {
    if (rect.PtInRect(ui::Point(x, y))) {
        lastHit = ui::Point(x, y);
        return -1;
    }
    // A click elsewhere ends the edit.
    if (startDrag && edit_ && edit_->IsWindow()) edit_->SendMessage(ui::WM_KILLFOCUS, 0, 0);
    return DrawTool::HitTest(x, y, startDrag);
}

int CDrawLText::OnViewKeyDown(int key, bool, DrawLineView* view) {
    // Remembered for CommitEdit, which saves the drawings under this view's current instrument and
    // skips saving when no key has come through here.
    keyView_ = View();
    ui::Rect box = rect;
    switch (key) {
        case ui::VK_LEFT: box.OffsetRect(-nudgeStep, 0); return MoveRect(box, view);
        case ui::VK_UP: box.OffsetRect(0, -nudgeStep); return MoveRect(box, view);
        case ui::VK_RIGHT: box.OffsetRect(nudgeStep, 0); return MoveRect(box, view);
        case ui::VK_DOWN: box.OffsetRect(0, nudgeStep); return MoveRect(box, view);
        default: BeginEdit(key); return 1;
    }
}

void CDrawLText::BeginEdit(int key) {
    if (key == ui::VK_TAB || key == ui::VK_ESCAPE || (key >= 33 && key <= 47) ||
        (key >= 112 && key <= 135))
        return;
    CQXView* view = View();
    const ui::HWND host = view ? view->GetSafeHwnd() : 0;
    if (!host) return;
    const ui::HFONT font = GetPublicData()->GetFont(kFontFigureText);
    ui::Size space;
    {
        ui::ClientDC dc(host);
        const ui::HGDIOBJ oldFont = font ? dc.SelectObject(font) : 0;
        space = dc.GetTextExtent(" ");
        if (oldFont) dc.SelectObject(oldFont);
    }
    // The widest of three wins: with a space of 4 pixels, 10 bytes of text and a box 60 wide, the
    // choices are 40, 72 and 60, so the edit is 72 wide.
    const int width = std::max({int(std::strlen(text_)) * space.cx, kMinEditSpaces * space.cx,
                                rect.right - rect.left});
    ui::Rect box(rect.left, rect.top, rect.left + width, rect.top + space.cy);
    if (!edit_) {
        auto edit = std::make_unique<CDrawLEdit>(this);
        ui::Window* parent = ui::Window::FromHandle(host);
        if (!edit->Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::ES_AUTOHSCROLL, box, parent,
                          CDrawLEdit::kControlId))
            return;
        if (font) edit->SetFont(font, true);
        edit_ = std::move(edit);
    }
    if (!edit_->IsWindowVisible()) edit_->ShowWindow(ui::SW_SHOW);
    // The box was computed in logical units, while the child window is placed in device pixels.
    view->LogicalToDeviceRect(&box);
    box.NormalizeRect();
    edit_->MoveWindow(box, true);
    if (key != 1) {
        // The placeholder is not offered for editing. If nothing is typed, CommitEdit ignores the
        // empty text and the placeholder stays.
        const std::string shown = EqualsNoCase(text_, kPlaceholder) ? std::string() : text_;
        edit_->SetWindowText(shown);
    }
    edit_->SetFocus();
    edit_->SetSel(0, -1);
    // Drops the selection just made but leaves the caret at the end, so typing adds to the text
    // instead of replacing it.
    edit_->SetSel(-1, -1);
    // The frame's character handler leaves the key that opened the edit alone.
    shell::ChartKeyConsumedFlag() = 1;
}

void CDrawLText::CommitEdit(const std::string& text) {
    if (text.empty()) return;
    SetText(text);
    CQXView* view = View();
    const ui::HWND host = view ? view->GetSafeHwnd() : 0;
    if (host) {
        ui::ClientDC dc(host);
        // The leading space is measured because DrawShape draws one. Without a host window the box
        // keeps its size, but the text is still stored.
        const ui::Size size = dc.GetTextExtent(" " + std::string(text_));
        FigureRepaintSide side(this);
        MoveRect(ui::Rect(rect.left, rect.top, rect.left + size.cx + kTextMargin,
                          rect.top + size.cy),
                 &side);
    }
    if (keyView_ && figure) {
        if (StockUserInfo* instrument = keyView_->GetCurrentStock())
            if (CQXMinuteFigure* f = Figure()) f->SaveDrawLines(instrument, 1);
    }
}

void CDrawLText::Serialize(base::Archive& ar) {
    CDrawLine::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0);
        ar.Write(text_, sizeof text_);
        return;
    }
    ar >> reserved_;
    // The record holds the full buffer whatever the text length, so changing the size of text_
    // would break stored drawings. The terminator is set after reading because the bytes may lack
    // one.
    ar.CheckCount(sizeof text_, 1);
    ar.Read(text_, sizeof text_);
    text_[sizeof text_ - 1] = '\0';
}

}  // namespace chart_tools

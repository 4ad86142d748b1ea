// The parameter-wizard text window and its inline parameter edits.
#include "formula_manager/param_wizard_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/host_channel.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/system.h"

using namespace ui;

namespace {

// Lays out a parameter description with small number edits at its markers, paints it and scrolls
// it. SetText flows one running text over the window's width, SetLines puts one label on each row,
// and both keep a borrowed parameter table until the next call or Clear. The layout creates an
// edit for each numeric parameter, places those that a marker names and records text pieces for
// Paint. A change in an edit is stored in its parameter at once and then reported to the parent
// window.
constexpr const char* kNoParameters = "无参数配置！";

std::string NumberText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Bytes of the first `chars` characters (a double-byte character is one), never splitting one.
size_t BytesOfChars(const std::string& text, size_t chars) {
    // A byte of 0x80 or more takes the next byte with it, unless it is the last. For "A", one
    // double-byte character and "B", four bytes in all, two characters give 3 bytes.
    size_t i = 0;
    for (size_t n = 0; n < chars && i < text.size(); ++n)
        i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
    return i;
}

// Must step exactly as BytesOfChars does, since the counts made here are turned back into byte
// positions there.
size_t CharCount(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        i += static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
    return n;
}

}  // namespace

// --- CParamEdit ---

void CParamEdit::Attach(CNumericValue* parameter) {
    parameter_ = parameter;
    // Setting the text raises EN_CHANGE, which reaches Store. The flag stops it from writing the
    // shortened text back: 1.23456789 is shown as "1.23457" and would be stored as 1.235.
    filling_ = true;
    SetWindowText(parameter != nullptr ? NumberText(parameter->GetValue()) : std::string());
    filling_ = false;
}

// Returns true only if the parameter's value really changed, and the parent is told of nothing
// else. Text without a leading number, such as "" or "-", leaves the parameter alone, while
// "12abc" counts as 12.
bool CParamEdit::Store() {
    if (parameter_ == nullptr || filling_) return false;
    const std::string text = GetWindowText();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str()) return false;
    // Three decimals are kept: 0.12345 becomes round(123.45) / 1000, or 0.123.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == parameter_->GetValue()) return false;
    parameter_->SetValue(rounded);
    return true;
}

LRESULT CParamEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && (wParam == VK_TAB || wParam == VK_RETURN)) {
        // Both keys are passed on as Tab, and the parent moves the focus to the next edit.
        if (Window* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, VK_TAB, 0);
        return 0;
    }
    if (message == WM_CHAR && (wParam == VK_TAB || wParam == VK_RETURN)) return 0;
    return Edit::WindowProc(message, wParam, lParam);
}

// --- CEditEidolon ---

CEditEidolon::CEditEidolon() = default;

CEditEidolon::~CEditEidolon() {
    // The edits are destroyed before their parent window, and both before the font they use.
    edits_.clear();
    if (GetSafeHwnd() != 0) DestroyWindow();
    if (ownFont_ && font_) DeleteObject(font_);
}

bool CEditEidolon::Create(Window* parent, const Rect& rect, UINT id) {
    if (!CreateEx(WS_EX_CLIENTEDGE, nullptr, "",
                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect, parent, id)) {
        return false;
    }
    font_ = CreateFont(-14, 0, 0, 0, FW_NORMAL, false, false, false, 134, 0, 0, 0, 0, "宋体");
    ownFont_ = true;
    ui::ShowScrollBar(m_hWnd, SB_VERT, false);
    Measure();
    return true;
}

// The given font stays the caller's, while the one made in Create is deleted here. New measures
// take effect at the next layout.
void CEditEidolon::SetTextFont(HFONT font) {
    if (ownFont_ && font_) DeleteObject(font_);
    font_ = font;
    ownFont_ = false;
    for (auto& edit : edits_) edit->SendMessage(WM_SETFONT, WPARAM(font_), 0);
    Measure();
}

void CEditEidolon::Measure() {
    if (GetSafeHwnd() == 0) return;
    DC* dc = GetDC();
    HGDIOBJ old = font_ ? dc->SelectObject(font_) : HGDIOBJ(0);
    lineHeight_ = dc->GetTextExtent("A").cy;
    const Size marker = dc->GetTextExtent(kParamMarker);
    // Half the marker's width is added as room for digits: a marker of 40 pixels gives an edit of
    // 60.
    editWidth_ = marker.cx + marker.cx / 2;
    markerHeight_ = marker.cy;
    // The old font goes back into the DC before release, so that ours is not still selected when
    // it is deleted.
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
}

int CEditEidolon::TextWidth(const std::string& text) const {
    if (text.empty()) return 0;
    DC* dc = const_cast<CEditEidolon*>(this)->GetDC();
    HGDIOBJ old = font_ ? dc->SelectObject(font_) : HGDIOBJ(0);
    const int width = dc->GetTextExtent(text).cx;
    if (old) dc->SelectObject(old);
    const_cast<CEditEidolon*>(this)->ReleaseDC(dc);
    return width;
}

// The order in the table is the numbering used by the markers: digit 1 names the first numeric
// value. Other values are skipped and take no number.
std::vector<CNumericValue*> CEditEidolon::Parameters() const {
    std::vector<CNumericValue*> params;
    if (params_ == nullptr) return params;
    params_->ForEach([&](const std::string&, CValue* value) {
        if (auto* number = dynamic_cast<CNumericValue*>(value)) params.push_back(number);
    });
    return params;
}

// Matches the number of edits to the parameters and reuses those that exist. Adding and removing
// at the end keeps each control id equal to its index, on which the WM_COMMAND handler relies.
void CEditEidolon::PrepareEdits(const std::vector<CNumericValue*>& params) {
    while (edits_.size() > params.size()) edits_.pop_back();
    while (edits_.size() < params.size()) {
        auto edit = std::make_unique<CParamEdit>();
        edit->CreateEx(WS_EX_CLIENTEDGE, WC_EDIT, "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL,
                       Rect(0, 0, editWidth_, markerHeight_ + 4), this, UINT(edits_.size()));
        edit->SendMessage(WM_SETFONT, WPARAM(font_), 0);
        edits_.push_back(std::move(edit));
    }
    // PlaceEdit shows again those that the text mentions, so a parameter without a marker has no
    // visible edit.
    for (auto& edit : edits_) edit->ShowWindow(SW_HIDE);
}

void CEditEidolon::PlaceEdit(DrawData* piece, int index, int x, int rowTop,
                             const std::vector<CNumericValue*>& params) {
    if (index < 0 || index >= int(edits_.size())) return;  // a gap without edit
    CParamEdit* edit = edits_[size_t(index)].get();
    edit->Attach(params[size_t(index)]);
    // The edit is taller than the text and is raised to sit around it: with a marker height of 16
    // it starts 4 pixels above the row and is 20 high.
    edit->SetWindowPos(nullptr, x, rowTop - markerHeight_ / 4, editWidth_, markerHeight_ + 4,
                       SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    piece->edit = edit;
}

void CEditEidolon::Finish(int rows, bool focus) {
    rows_ = rows;
    // The division comes first: a line height of 16 gives 5 * 2 = 10. The layouts use the same
    // formula and must stay in step with it. Three rows then need 3 * 16 + 4 * 10 = 88 pixels.
    const int gap = lineHeight_ / 3 * 2;
    totalHeight_ = rows * lineHeight_ + (rows + 1) * gap;
    ready_ = true;
    Rect client;
    GetClientRect(&client);
    if (client.Height() < lineHeight_ + totalHeight_) {
        ui::ShowScrollBar(m_hWnd, SB_VERT, true);
        ui::SetScrollRange(m_hWnd, SB_VERT, 0, totalHeight_, false);
        ui::SetScrollPos(m_hWnd, SB_VERT, scroll_, true);
    } else {
        ui::ShowScrollBar(m_hWnd, SB_VERT, false);
        scroll_ = 0;
    }
    // The first edit may be hidden if no marker names it, and then the focus stays where it is.
    if (focus && !edits_.empty() && edits_[0]->IsWindowVisible()) edits_[0]->SetFocus();
    Invalidate();
}

void CEditEidolon::LayoutLines(bool focus) {
    const std::vector<CNumericValue*> params = Parameters();
    PrepareEdits(params);
    pieces_.clear();
    if (!lines_ || lines_->empty() || params.empty()) {
        noParameters_ = true;
        Invalidate();
        return;
    }
    noParameters_ = false;
    // Keeps Paint from drawing pieces until Finish has run.
    ready_ = false;
    const int gap = lineHeight_ / 3 * 2;
    // The labels end at one edge: the widest label and five blanks.
    int field = 0;
    for (const std::string& line : *lines_) {
        const size_t at = line.find(kParamMarker);
        // Measures the labels in a first pass, because the common edge must be known before a row
        // is placed.
        if (at != std::string::npos) field = std::max(field, TextWidth(line.substr(0, at)));
    }
    field += TextWidth("     ");
    int row = 0;
    for (const std::string& line : *lines_) {
        // Positions are relative to the window, so the scroll offset is taken off here. With the
        // sizes above and no scrolling, the rows start at 10 and 36.
        const int top = row * lineHeight_ + (row + 1) * gap - scroll_;
        DrawData piece;
        const size_t at = line.find(kParamMarker);
        if (at == std::string::npos) {
            piece.firstText = line;
            piece.first = Rect(0, top, TextWidth(line), top + lineHeight_);
        } else {
            piece.firstText = line.substr(0, at);
            piece.rightAligned = true;
            const int x = field;
            piece.first = Rect(0, top, x, top + lineHeight_);
            const size_t numberAt = at + std::string(kParamMarker).size();
            // The character after the marker counts from '1', so "2" gives index 1. If the line
            // ends at the marker the index is -1 and the place stays blank.
            const int index = numberAt < line.size() ? line[numberAt] - '1' : -1;
            PlaceEdit(&piece, index, x, top, params);
            // Skips the number as well as the marker; what follows is drawn to the right of the
            // edit.
            piece.secondText = numberAt < line.size() ? line.substr(numberAt + 1) : std::string();
            piece.second = Rect(x + editWidth_, top, x + editWidth_ + TextWidth(piece.secondText),
                                top + lineHeight_);
        }
        pieces_.push_back(piece);
        ++row;
    }
    Finish(row, focus);
}

void CEditEidolon::LayoutText(bool focus) {
    const std::vector<CNumericValue*> params = Parameters();
    PrepareEdits(params);
    pieces_.clear();
    if (text_.empty() || params.empty()) {
        noParameters_ = true;
        Invalidate();
        return;
    }
    noParameters_ = false;
    ready_ = false;
    Rect client;
    GetClientRect(&client);
    // Two scroll bar widths stay free on the right. The lower limit ensures that an edit fits on
    // an empty row even in a very narrow window.
    const int width = std::max(editWidth_ * 2, client.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL));
    const int gap = lineHeight_ / 3 * 2;
    int row = 0;
    int x = 0;
    auto top = [&] { return row * lineHeight_ + (row + 1) * gap - scroll_; };
    auto newRow = [&] {
        ++row;
        x = 0;
    };
    // Places text at x, breaking it over rows; keeps at least `minChars` characters a row.
    auto flow = [&](std::string text, int reserve, size_t minChars) {
        while (!text.empty()) {
            const int w = TextWidth(text);
            // The reserve is the room for the edit that follows, so the end of a label and its
            // edit share a row.
            if (x + w + reserve <= width) {
                DrawData piece;
                piece.firstText = text;
                piece.first = Rect(x, top(), x + w, top() + lineHeight_);
                pieces_.push_back(piece);
                x += w;
                return;
            }
            const size_t chars = CharCount(text);
            // Estimates the break from the average character width. With 20 characters in 200
            // pixels at x 50, a reserve of 60 and a width of 250, the overflow is 60, so 20 - 6 -
            // 1 = 13 characters stay.
            const int per = std::max(1, w / int(std::max<size_t>(1, chars)));
            const int overflow = x + w + reserve - width;
            long fit = long(chars) - overflow / per - 1;
            if (fit < long(minChars)) {
                // Too little room first leads to a new row. On an empty row the minimum is taken
                // even if it is too wide, so each further pass removes text and the loop ends.
                if (x > 0) {
                    newRow();
                    continue;
                }
                fit = long(minChars);
            }
            fit = std::min<long>(fit, long(chars));
            const size_t bytes = BytesOfChars(text, size_t(fit));
            DrawData piece;
            piece.firstText = text.substr(0, bytes);
            piece.first = Rect(x, top(), x + TextWidth(piece.firstText), top() + lineHeight_);
            pieces_.push_back(piece);
            text.erase(0, bytes);
            newRow();
        }
    };
    const std::string marker = kParamMarker;
    size_t from = 0;
    for (;;) {
        const size_t at = text_.find(marker, from);
        if (at == std::string::npos) break;
        flow(text_.substr(from, at - from), editWidth_, 2);
        // Needed when two markers follow each other: there is no text between them, so flow has
        // not made room.
        if (x + editWidth_ > width) newRow();
        const size_t numberAt = at + marker.size();
        const int index = numberAt < text_.size() ? text_[numberAt] - '1' : -1;
        DrawData piece;
        PlaceEdit(&piece, index, x, top(), params);
        pieces_.push_back(piece);
        x += editWidth_;
        // A marker at the very end would put the position one past the text, and the substr below
        // would throw.
        from = std::min(text_.size(), numberAt + 1);
    }
    flow(text_.substr(from), 0, 4);
    Finish(row + 1, focus);
}

// Line breaks are removed, because the rows are made anew from the window's width. Resetting the
// lines makes Relayout choose the running text.
void CEditEidolon::SetText(const std::string& text, CMapVariabile* params, bool focus) {
    std::string flat;
    for (char c : text)
        if (c != '\r' && c != '\n') flat += c;
    text_ = flat;
    lines_.reset();
    params_ = params;
    LayoutText(focus);
}

void CEditEidolon::SetLines(const std::vector<std::string>* lines, CMapVariabile* params,
                            bool focus) {
    text_.clear();
    // The lines are copied, so the caller may pass a local vector; the table is not copied and
    // must outlive its use here.
    lines_ = lines != nullptr ? std::make_unique<std::vector<std::string>>(*lines) : nullptr;
    params_ = params;
    LayoutLines(focus);
}

void CEditEidolon::Clear() {
    text_.clear();
    lines_.reset();
    params_ = nullptr;
    pieces_.clear();
    // An empty list destroys the edits, which hold pointers to the parameters. This must happen
    // before the formula that owns them goes away.
    PrepareEdits({});
    noParameters_ = true;
    if (GetSafeHwnd() != 0) Invalidate();
}

void CEditEidolon::Relayout(bool focus) {
    if (lines_) LayoutLines(focus);
    else LayoutText(focus);
}

void CEditEidolon::Paint() {
    PaintDC dc(m_hWnd);
    Rect client;
    GetClientRect(&client);
    const LibraryControlColours& colours = GetLibraryControlColours();
    // A background of 0 counts as not set and becomes white.
    const COLORREF background = colours.triples[6][0] != 0 ? colours.triples[6][0] : RGB(255, 255, 255);
    const COLORREF text = colours.triples[6][1];
    dc.FillSolidRect(client, background);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(text);
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : HGDIOBJ(0);
    if (noParameters_) {
        Rect r = client;
        dc.DrawText(kNoParameters, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (ready_) {
        for (const DrawData& piece : pieces_) {
            Rect first = piece.first, second = piece.second;
            if (!piece.firstText.empty())
                dc.DrawText(piece.firstText, &first,
                            DT_SINGLELINE | DT_NOPREFIX | (piece.rightAligned ? UINT(DT_RIGHT) : 0u));
            if (!piece.secondText.empty())
                dc.DrawText(piece.secondText, &second, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (old) dc.SelectObject(old);
}

// Line and page steps stop at 0 and at the total height: at 80 of 88 with a line height of 16, one
// line down gives 88. Other codes are ignored.
void CEditEidolon::OnScroll(int code, int pos) {
    Rect client;
    GetClientRect(&client);
    int next = scroll_;
    switch (code) {
        case SB_LINEUP: next = scroll_ < lineHeight_ ? 0 : scroll_ - lineHeight_; break;
        case SB_LINEDOWN:
            next = totalHeight_ - scroll_ < lineHeight_ ? totalHeight_ : scroll_ + lineHeight_;
            break;
        case SB_PAGEUP: next = std::max(0, scroll_ - client.Height()); break;
        case SB_PAGEDOWN: next = std::min(totalHeight_, scroll_ + client.Height()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: next = pos; break;
        default: return;
    }
    scroll_ = next;
    ui::SetScrollPos(m_hWnd, SB_VERT, scroll_, true);
    // The edits are child windows with positions of their own, so a scroll needs a new layout and
    // not just a repaint.
    Relayout(true);
}

void CEditEidolon::FocusNext() {
    int focused = -1;
    const HWND focus = ui::GetFocus();
    for (size_t i = 0; i < edits_.size(); ++i)
        if (edits_[i]->GetSafeHwnd() == focus && edits_[i]->IsWindowVisible()) focused = int(i);
    for (size_t step = 1; step <= edits_.size(); ++step) {
        // Starts after the focused edit and wraps round: from the last of three, (2 + 1) % 3 gives
        // 0. Without a focused edit it starts at 0, and with no edits the loop never reaches the
        // division.
        const size_t next = (size_t(focused + 1) + step - 1) % edits_.size();
        if (edits_[next]->IsWindowVisible()) {
            edits_[next]->SetFocus();
            return;
        }
    }
}

LRESULT CEditEidolon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        // Paint fills the whole client area itself, so erasing first would just flicker.
        case WM_ERASEBKGND: return 1;
        case WM_VSCROLL: OnScroll(LOWORD(wParam), short(HIWORD(wParam))); return 0;
        case WM_SIZE:
            // A resize changes where text breaks but must not pull the focus to the first edit.
            if (lParam != 0 && (lines_ || !text_.empty())) Relayout(false);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_TAB || wParam == VK_RETURN) {
                FocusNext();
                return 0;
            }
            break;
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) {
                const size_t index = LOWORD(wParam);
                // The size test also covers an edit that sends a message while PrepareEdits is
                // still creating it and has not yet added it. Store runs first, so whoever
                // receives the message finds the new value.
                if (index < edits_.size() && edits_[index]->Store()) {
                    if (Window* parent = GetParent())
                        parent->SendMessage(GetHostMessages().compileUpdateData, 0, 0);
                }
                return 0;
            }
            break;
        default: break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

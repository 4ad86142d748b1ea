/*
 * Draws a scrollable grid of bar charts for one instrument's financial figures, with a title strip
 * above them. SetFinanceStock stores a copy of the instrument and sends a numbered request;
 * HandleAnswer accepts a reply with that number, reduces it to yearly records and repaints.
 * firstItem_ selects the first item in view, and LayoutFigures turns it into the rectangles and
 * item positions that painting and tooltips share, so it must run after a change of size, scroll
 * position or instrument. Keys the page does not use and mouse clicks go to its parent window.
 */
#include "pages/finance_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/live_objects.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "common/run_log.h"
#include "shell/main_frame.h"
#include "base/file.h"
#include "chart/draw_helpers.h"
#include "pages/cut_page.h"
#include "ui/bitmap_io.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/dc.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr int kScrollBarWidth = 16;
// The next two are indexes passed to GetPublicData()->GetColor, whereas kAxisColour is a colour
// value used directly.
constexpr int16_t kBackgroundColour = 4;
constexpr int16_t kTextColour = 49;
constexpr ui::COLORREF kAxisColour = 0x808080;

}  // namespace

CQXGraphicFinancePage::CQXGraphicFinancePage() : figures_(size_t(3)) {
    nameFont_.CreatePointFont(120, "FixedSys");
    codeFont_.CreatePointFont(120, "Arial");
    // Default sender, replaceable because sendRequest is a callable member. It reports false when
    // there is no active child frame, which SendFinanceRequest turns into 0.
    sendRequest = [](const std::vector<uint8_t>& packet, uint8_t sequence) {
        if (!shell::GetActiveChildFrame()) return false;
        std::vector<RequestPacket> packets;
        std::vector<int16_t> lengths;
        // The caller's packet is a const reference, so its bytes are copied into a new buffer that
        // the RequestPacket holds.
        packets.emplace_back(new uint8_t[packet.size()]);
        std::memcpy(packets.back().get(), packet.data(), packet.size());
        lengths.push_back(int16_t(packet.size()));
        SendDataRequests(int8_t(sequence), packets, lengths, {}, kSendAtOnce);
        return true;
    };
}

CQXGraphicFinancePage::~CQXGraphicFinancePage() {
    // The window is destroyed here, while the scroll bar, figures and records still exist, because
    // destruction sends messages that reach this class's WindowProc.
    if (m_hWnd) DestroyWindow();
}

bool CQXGraphicFinancePage::Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    // WS_CLIPCHILDREN keeps the page's own painting, which fills the whole client area, from
    // drawing over the scroll bar.
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, rect,
                            parent, id))
        return false;
    ui::Rect client;
    GetClientRect(&client);
    scrollBar_.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::SBS_VERT,
                      ui::Rect(client.right - kScrollBarWidth, 0, client.right, client.bottom), this,
                      kFinanceScrollBarId);
    UpdateScrollBar();
    return true;
}

ui::Rect CQXGraphicFinancePage::ViewRect() const {
    ui::Rect r;
    GetClientRect(&r);
    // Figures and title stay left of the scroll bar strip, which Create and WM_SIZE place at the
    // right edge with the same width.
    r.right -= kScrollBarWidth;
    return r;
}

// Takes the taller of the two title fonts and adds 30 pixels of padding. Before the window exists
// there is no DC to measure with, so the result is just 30. DrawTitle and LayoutFigures both use
// it, which makes the figures start where the title ends.
int CQXGraphicFinancePage::GetTitleHeight() const {
    const char* sample = "ABCDEFGH  01234567";
    int height = 0;
    if (m_hWnd) {
        ui::ClientDC dc(m_hWnd);
        for (ui::HFONT font : {nameFont_.handle(), codeFont_.handle()}) {
            ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(font));
            height = std::max(height, int(dc.GetTextExtent(sample).cy));
            dc.SelectObject(old);
        }
    }
    return height + 30;
}

void CQXGraphicFinancePage::UpdateScrollBar() {
    if (!scrollBar_.m_hWnd) return;
    ui::SCROLLINFO info;
    // SIF_DISABLENOSCROLL leaves the bar visible but disabled when there is nothing to scroll, so
    // the space reserved by ViewRect is never left blank.
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = itemCount_;
    info.nPage = 1;
    info.nPos = firstItem_;
    scrollBar_.SetScrollInfo(&info, true);
}

// Drops the figures but keeps the instrument. It neither lays out nor repaints, so the caller has
// to do that.
void CQXGraphicFinancePage::ClearRecords() {
    firstItem_ = 0;
    records_.clear();
}

// A null stock leaves the current one in place. Otherwise the instrument is copied, so the page
// does not depend on the caller's object, and stockShown is told before the request goes out.
// Setting the same instrument again still sends a new request.
void CQXGraphicFinancePage::SetFinanceStock(const StockUserInfo* stock) {
    if (!stock) return;
    if (!currentStock_) currentStock_ = std::make_unique<StockUserInfo>();
    *currentStock_ = *stock;
    if (stockShown) stockShown(currentStock_->codeInfo);
    SendFinanceRequest();
    if (m_hWnd) Invalidate(false);
}

int CQXGraphicFinancePage::SendFinanceRequest() {
    // Old records go first, so the previous instrument's bars are not drawn under the new name
    // while the answer is on its way.
    ClearRecords();
    LayoutFigures();
    Scroll(ui::SB_TOP);
    if (!currentStock_) return 0;
    // A fresh number per request lets HandleAnswer drop a late answer to an earlier one. It is cut
    // to a byte because the answer carries it in a single byte, and it is stored before sending so
    // that it is ready for the reply.
    sequence_ = uint8_t(NextRequestSequence(1));
    const std::vector<uint8_t> packet =
        BuildFinanceRequest(currentStock_->codeInfo, sequence_, liveKey_.key());
    return sendRequest && sendRequest(packet, sequence_) ? 1 : 0;
}

// Returns true only when the answer was taken. The length is tested before data[2] is read, and a
// rejected answer leaves records, scroll position and screen untouched.
bool CQXGraphicFinancePage::HandleAnswer(const uint8_t* data, size_t length) {
    if (!data || length < kFinanceAnswerHead || data[2] != sequence_) return false;
    std::string error;
    std::optional<std::vector<FinanceAnswerRecord>> records = ParseFinanceAnswer(data, length, &error);
    if (!records) {
        // The parser fills in error just for an answer that is too short; a wrong type or a count
        // of zero or less is dropped without a report.
        if (!error.empty()) AppendErrorReport("Pellum", "QXGraphicFinanceView", __LINE__, error);
        return false;
    }
    records_ = ReduceToYearEnds(*records);
    // The view returns to the first item, so layout and scroll bar are refreshed in that order
    // before the repaint.
    firstItem_ = 0;
    LayoutFigures();
    UpdateScrollBar();
    if (m_hWnd) Invalidate(false);
    return true;
}

// A line step moves by one row of figures and a page step by a full page. With two columns,
// SB_LINEDOWN from item 4 gives 6. The position argument matters only for the two thumb codes; an
// unknown code keeps the place but still refreshes layout and scroll bar.
void CQXGraphicFinancePage::Scroll(int code, int position) {
    int first = firstItem_;
    switch (code) {
        case ui::SB_LINEUP: first -= columnCount_; break;
        case ui::SB_LINEDOWN: first += columnCount_; break;
        case ui::SB_PAGEUP: first -= figuresPerPage_; break;
        case ui::SB_PAGEDOWN: first += figuresPerPage_; break;
        case ui::SB_THUMBPOSITION:
        case ui::SB_THUMBTRACK: first = position; break;
        case ui::SB_TOP: first = 0; break;
        case ui::SB_BOTTOM: first = itemCount_ - 1; break;
        default: break;
    }
    // The last item may become the first figure. With 19 items SB_BOTTOM gives 18, so one figure
    // is filled and LayoutFigures marks the others empty.
    first = std::clamp(first, 0, itemCount_ - 1);
    firstItem_ = first;
    LayoutFigures();
    UpdateScrollBar();
    if (m_hWnd) Invalidate(false);
}

// Divides the area below the title into equal cells and gives each figure its rectangle and item.
// It returns 1 without touching the figures when there is no grid, instrument or window, and 0
// otherwise. figures_ must hold at least figuresPerPage_ entries, since the index is checked
// against that number alone.
int CQXGraphicFinancePage::LayoutFigures() {
    if (rowCount_ < 1 || columnCount_ < 1 || !currentStock_ || !m_hWnd) return 1;
    ui::Rect area = ViewRect();
    area.top += GetTitleHeight();
    const int cellHeight = area.Height() / rowCount_;
    const int cellWidth = area.Width() / columnCount_;
    int y = area.top;
    for (int r = 0; r < rowCount_; ++r) {
        const int bottom = y + cellHeight - 1;
        // A window too low for even one pixel per row ends the layout here, leaving the remaining
        // figures as they were.
        if (bottom < y) break;
        int x = 0;
        for (int c = 0; c < columnCount_; ++c) {
            const int index = r * columnCount_ + c;
            if (index >= figuresPerPage_) break;
            Figure& figure = figures_[size_t(index)];
            figure.rect = ui::Rect(x, y, x + cellWidth, bottom);
            const int position = firstItem_ + index;
            // A position of -1 marks a cell past the last item; drawing, titles and tooltips all
            // skip it.
            figure.position = position < itemCount_ ? position : -1;
            x += cellWidth;
        }
        // The next row starts on this row's bottom value, so rows sit one pixel closer than
        // cellHeight. With cells 100 high starting at 50, the first runs to 149 and the second
        // starts at 149.
        y = bottom;
    }
    return 0;
}

std::string CQXGraphicFinancePage::FigureTitle(const Figure& figure) const {
    if (figure.position < 0) return std::string();
    // The position is an index into the page's item list, which yields a code, and the code in
    // turn finds the definition.
    const FinanceItemDef* item = FinanceItem(FinancePageItems()[size_t(figure.position)]);
    return item ? item->name : std::string();
}

void CQXGraphicFinancePage::DrawTitle(ui::DC& dc) {
    if (!currentStock_) return;
    titleRect_ = ViewRect();
    titleRect_.bottom = GetTitleHeight();
    titleRect_.top = 0;
    dc.FillSolidRect(titleRect_, 0);
    // The name ends two pixels left of the middle and the code starts two pixels right of it, so
    // the pair stays centred on a four-pixel gap whatever their lengths.
    const int middle = (titleRect_.left + titleRect_.right) / 2;
    const std::string name = currentStock_->GetName();
    if (!name.empty()) {
        ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(nameFont_.handle()));
        dc.SetTextColor(nameColour_);
        ui::Rect r(titleRect_.left, titleRect_.top, middle - 2, titleRect_.bottom);
        dc.DrawText(name, &r, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        dc.SelectObject(old);
    }
    const std::string code = currentStock_->GetCode();
    if (!code.empty()) {
        ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(codeFont_.handle()));
        dc.SetTextColor(codeColour_);
        ui::Rect r(middle + 2, titleRect_.top, titleRect_.right, titleRect_.bottom);
        dc.DrawText(code, &r, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE);
        dc.SelectObject(old);
    }
}

// Where a figure's frame, title line and bars lie; the bars only when there are records.
CQXGraphicFinancePage::FigureLayout CQXGraphicFinancePage::LayoutFigure(const Figure& figure,
                                                                         int lineHeight) const {
    FigureLayout layout;
    // The untouched layout returned here and below keeps its initial code, which DrawFigure
    // recognises as zero and skips.
    if (figure.position < 0 || figure.rect.IsRectEmpty()) return layout;
    layout.code = FinancePageItems()[size_t(figure.position)];
    const FinanceItemDef* item = FinanceItem(layout.code);
    if (!item) return layout;
    layout.frame = figure.rect;
    layout.frame.DeflateRect(4, 4);
    const ui::Rect& frame = layout.frame;
    layout.title = ui::Rect(frame.left + 4, frame.top + 2, frame.right - 4, frame.top + 2 + lineHeight);
    // One text line is kept free above the plot for the value of the tallest bar and one below it
    // for the dates, matching the label rectangles in DrawFigure.
    const ui::Rect plot(frame.left + 8, layout.title.bottom + lineHeight + 2, frame.right - 8,
                        frame.bottom - lineHeight - 2);
    layout.plot = plot;
    // Frame, title and plot are already set, so a figure without records is still drawn, just with
    // no bars.
    if (records_.empty() || plot.Height() <= 0 || plot.Width() <= 0) return layout;
    // Starting both limits at zero keeps the zero line inside the plot even when all values have
    // the same sign.
    double high = 0, low = 0;
    for (const FinanceAnswerRecord& r : records_) {
        // Item codes start at 1 and the values array at 0. The divisor converts to the displayed
        // unit: 2500000 with divisor 1000 becomes 2500.
        const double v = double(r.values[layout.code - 1]) / item->divisor;
        high = std::max(high, v);
        low = std::min(low, v);
    }
    // When all values are zero the span would be zero too, so 1 stands in to keep the divisions
    // below valid.
    const double span = high - low > 0 ? high - low : 1;
    // For values from -50 to 150 in a plot 200 high, the span is 200 and the zero line lies 50
    // pixels above the bottom. The 150 bar then rises the remaining 150 pixels to the top.
    const int zero = plot.bottom - int(std::lround((0 - low) / span * plot.Height()));
    const int slot = plot.Width() / int(records_.size());
    // Two thirds of the slot is bar and the rest is gap. Five records in 300 pixels give slots of
    // 60, bars of 40 and a margin of 10 on each side; a bar is never narrower than two pixels.
    const int barWidth = std::max(2, slot * 2 / 3);
    for (size_t i = 0; i < records_.size(); ++i) {
        Bar bar;
        bar.value = double(records_[i].values[layout.code - 1]) / item->divisor;
        bar.date = records_[i].date;
        const int top = plot.bottom - int(std::lround((bar.value - low) / span * plot.Height()));
        const int left = plot.left + int(i) * slot + (slot - barWidth) / 2;
        // A negative value has its top below the zero line, so min and max put the edges in order.
        // The extra pixel gives a zero value a visible bar that the mouse can hit.
        bar.rect = ui::Rect(left, std::min(top, zero), left + barWidth, std::max(top, zero) + 1);
        layout.bars.push_back(bar);
    }
    return layout;
}

// Measures with the same font and padding as DrawFigure. GetTipText needs equal line heights, or
// its bar rectangles would not match those on screen.
int CQXGraphicFinancePage::FigureLineHeight() {
    ui::HDC screen = ui::GetDC(m_hWnd);
    ui::DC dc;
    dc.Attach(screen);
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(GetPublicData()->GetFont(2008)));
    const int h = dc.GetTextExtent("8").cy + 2;
    dc.SelectObject(old);
    // The wrapper gives up the handle first, because a DC obtained with GetDC must be returned
    // through ReleaseDC.
    dc.Detach();
    ui::ReleaseDC(m_hWnd, screen);
    return h;
}

// A frame with the item's name and unit, one bar per report year with its value and date.
void CQXGraphicFinancePage::DrawFigure(ui::DC& dc, const Figure& figure) {
    dc.SetTextColor(GetPublicData()->GetColor(kTextColour));
    // The font is selected before measuring, since lineHeight drives the whole layout, and it is
    // restored on both ways out.
    ui::HGDIOBJ oldFont = dc.SelectObject(ui::HGDIOBJ(GetPublicData()->GetFont(2008)));
    const int lineHeight = dc.GetTextExtent("8").cy + 2;
    FigureLayout layout = LayoutFigure(figure, lineHeight);
    if (layout.code == 0) {
        dc.SelectObject(oldFont);
        return;
    }
    const FinanceItemDef* item = FinanceItem(layout.code);
    const ui::Rect& frame = layout.frame;
    ui::Pen axis(ui::PS_SOLID, 1, kAxisColour);
    ui::HGDIOBJ oldPen = dc.SelectObject(axis);
    dc.MoveTo(frame.left, frame.top);
    dc.LineTo(frame.right, frame.top);
    dc.LineTo(frame.right, frame.bottom);
    dc.LineTo(frame.left, frame.bottom);
    dc.LineTo(frame.left, frame.top);
    dc.SelectObject(oldPen);
    dc.DrawText(std::string(item->name) + " (" + item->unit + ")", &layout.title,
                ui::DT_LEFT | ui::DT_SINGLELINE);
    for (const Bar& bar : layout.bars) {
        dc.FillSolidRect(bar.rect, FinanceFigureColour(figure.position));
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", bar.value);
        // The label sits above the bar's upper edge, which for a negative value is the zero line.
        // The 20 extra pixels on each side and DT_NOCLIP let text wider than a narrow bar show in
        // full.
        ui::Rect valueRect(bar.rect.left - 20, bar.rect.top - lineHeight, bar.rect.right + 20, bar.rect.top);
        dc.DrawText(text, &valueRect, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_NOCLIP);
        std::snprintf(text, sizeof text, "%d", bar.date);
        ui::Rect dateRect(bar.rect.left - 30, layout.plot.bottom + 2, bar.rect.right + 30,
                          layout.plot.bottom + 2 + lineHeight);
        dc.DrawText(text, &dateRect, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_NOCLIP);
    }
    dc.SelectObject(oldFont);
}

// Finds the filled figure under the point and returns its item name, adding date, value and unit
// when the point is on a bar. The result is empty outside the figures, and WindowProc then shows
// no tip.
std::string CQXGraphicFinancePage::GetTipText(ui::Point point) {
    const int lineHeight = FigureLineHeight();
    for (const Figure& figure : figures_) {
        if (figure.position < 0 || !figure.rect.PtInRect(point)) continue;
        const FigureLayout layout = LayoutFigure(figure, lineHeight);
        const FinanceItemDef* item = FinanceItem(layout.code);
        if (!item) return std::string();
        std::string text = item->name;
        for (const Bar& bar : layout.bars) {
            if (!bar.rect.PtInRect(point)) continue;
            char line[96];
            std::snprintf(line, sizeof line, "  日期：%8d  数据：%f (%4s)", bar.date, bar.value, item->unit);
            text += line;
            break;
        }
        return text;
    }
    return std::string();
}

// Draws everything from the current layout and records into the given DC, so WM_PAINT and
// ExportPicture yield the same picture. The background has to come first because it covers the
// whole client area.
void CQXGraphicFinancePage::Paint(ui::DC& dc) {
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetPublicData()->GetColor(kBackgroundColour));
    dc.SetBkMode(ui::TRANSPARENT);
    DrawTitle(dc);
    for (const Figure& figure : figures_) DrawFigure(dc, figure);
}

ui::LRESULT CQXGraphicFinancePage::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT: {
            ui::PaintDC paint(m_hWnd);
            ui::Rect client;
            GetClientRect(&client);
            // mem is declared after paint and so is destroyed before it, while the paint DC is
            // still valid.
            ui::CMemDC mem(&paint, &client);
            Paint(mem);
            return 0;
        }
        case ui::WM_ERASEBKGND:
            // Paint fills the whole client area, so a separate erase would only add flicker.
            return 1;
        case ui::WM_SIZE: {
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            ui::Rect client;
            GetClientRect(&client);
            // WM_SIZE also arrives while the page's window is being created, before the scroll bar
            // exists.
            if (scrollBar_.m_hWnd)
                scrollBar_.MoveWindow(client.right - kScrollBarWidth, 0, kScrollBarWidth, client.Height(), true);
            LayoutFigures();
            return r;
        }
        case ui::WM_VSCROLL:
            Scroll(int(ui::LOWORD(wParam)), int(int16_t(ui::HIWORD(wParam))));
            return 0;
        case ui::WM_MOUSEWHEEL: {
            // The delta is signed, hence the int16_t cast. A delta of -240 gives -2 and posts two
            // page-down scrolls, while anything under 120 gives none.
            const int notches = int(int16_t(ui::HIWORD(wParam))) / 120;
            for (int i = 0; i < std::abs(notches); ++i)
                PostMessage(ui::WM_VSCROLL, notches > 0 ? ui::SB_PAGEUP : ui::SB_PAGEDOWN, 0);
            // Then the page's own wheel handling (the pane under the cursor, the partner page).
            if (ui::Window* cell = GetParent())
                return cell->SendMessage(message,
                                         ui::MAKEWPARAM(uint16_t(ui::LOWORD(wParam) | kWheelContentTurned),
                                                        ui::HIWORD(wParam)),
                                         lParam);
            return 0;
        }
        case ui::WM_KEYDOWN:
            if (HandleKey(ui::UINT(wParam), ui::UINT(lParam & 0xFFFF), ui::UINT(lParam >> 16) & 0xFFFF))
                return 0;
            // What the figures do not take is the page's (Esc, the wizard, the frame's keys).
            if (ui::Window* cell = GetParent()) return cell->SendMessage(message, wParam, lParam);
            break;
        case ui::WM_CHAR:
        case ui::WM_SYSKEYDOWN:
            if (ui::Window* cell = GetParent()) return cell->SendMessage(message, wParam, lParam);
            break;
        case ui::WM_LBUTTONDOWN:
        case ui::WM_RBUTTONDOWN:
        case ui::WM_RBUTTONUP:
            // The page's clicks: it becomes the frame's current page and takes the focus.
            if (ui::Window* cell = GetParent()) {
                // The coordinates are relative to this window and must be converted to the
                // parent's client area before the message is passed on.
                ui::Point point(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
                ui::MapWindowPoints(m_hWnd, cell->m_hWnd, &point, 1);
                return cell->SendMessage(message, wParam, ui::MAKELPARAM(point.x, point.y));
            }
            break;
        case ui::WM_MOUSEMOVE: {
            const ui::Point point(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
            const std::string tip = GetTipText(point);
            if (!tip.empty()) {
                ui::Point screen = point;
                // The tip box is given screen coordinates, whereas the hit test used client ones.
                ClientToScreen(&screen);
                ShowTipBox(screen, kFinanceTipKey, tip, kFinanceTipFlags);
            }
            break;
        }
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

bool CQXGraphicFinancePage::ExportPicture(const std::string& path) {
    ui::Rect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return false;
    ui::ClientDC screen(m_hWnd);
    ui::DC memory;
    ui::Bitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) ||
        !bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()))
        return false;
    ui::HGDIOBJ old = memory.SelectObject(bitmap);
    Paint(memory);
    // The bitmap is taken out of the DC before saving, since GDI does not allow reading its bits
    // reliably while it is selected.
    memory.SelectObject(old);
    return ui::SaveBitmapFile(ui::HBITMAP(bitmap.GetSafeHandle()), path);
}

// Returns 1 only when a picture was saved; a cancelled choice, an answer other than yes and a
// failed save all give 0.
int CQXGraphicFinancePage::ExportToFile() {
    std::string path;
    if (!chooseExportPath || !chooseExportPath(&path) || path.empty()) return 0;
    char question[600];
    std::snprintf(question, sizeof question,
                  base::File::Exists(path) ? "文件：%s已存在，确定要覆盖吗？" : "确定输出文件到：%s吗？",
                  path.c_str());
    if (ui::MessageBox(m_hWnd, question, "确认提示", ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
        return 0;
    return ExportPicture(path) ? 1 : 0;
}

// Returns 1 when the key was used and 0 when WindowProc should pass it to the parent. The special
// repeat and flags pair makes the wizard's text decide: "05" becomes F5, a single character is
// left to the parent, and longer text such as "600000" is looked up as an instrument and counts as
// used even if nothing is found. F10 sends text of any length down the number branch.
int CQXGraphicFinancePage::HandleKey(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    if (repeat == 0x1000 && flags == 0) {
        const std::string text = wizardText ? wizardText() : std::string();
        if (text.size() == 1 || text.size() == 2 || key == ui::VK_F10) {
            const int n = std::atoi(text.c_str());
            if (n == 3 && text.size() != 1)
                key = ui::VK_F3;
            else if (n == 4 && text.size() == 2)
                key = ui::VK_F4;
            else if (n == 5 && text.size() != 1)
                key = ui::VK_F5;
            else
                return 0;
        } else {
            // One request for the new instrument (SetFinanceStock asks for its figures).
            if (const StockUserInfo* found = findInstrument ? findInstrument(text) : nullptr)
                SetFinanceStock(found);
            return 1;
        }
    }
    switch (key) {
        case ui::VK_F2:
        case ui::VK_F3:
        case ui::VK_F4:
        case ui::VK_F5: {
            // The quote page shows this instrument and takes the key.
            CViewCutPage* quote = openQuotePage ? openQuotePage() : nullptr;
            if (quote && currentStock_) {
                // The instrument is set before the key is sent, so the quote page acts on it.
                // Without a quote page or instrument the key is still used up.
                quote->SetStock(currentStock_->codeInfo, 1);
                quote->SendMessage(ui::WM_KEYDOWN, key, 0);
            }
            return 1;
        }
        case ui::VK_PRIOR: Scroll(ui::SB_PAGEUP); return 1;
        case ui::VK_NEXT: Scroll(ui::SB_PAGEDOWN); return 1;
        case ui::VK_END: Scroll(ui::SB_BOTTOM); return 1;
        case ui::VK_HOME: Scroll(ui::SB_TOP); return 1;
        case ui::VK_UP: Scroll(ui::SB_LINEUP); return 1;
        case ui::VK_DOWN: Scroll(ui::SB_LINEDOWN); return 1;
        default:
            return 0;
    }
}

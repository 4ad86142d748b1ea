/*
 * Makes a random code, paints it in white over coloured noise in a picture control, and compares
 * typed text with it. Setup must succeed first, as it puts the control in a placeholder's position
 * and sizes the noise buffer. GenerateAndDraw then stores a new code and new noise and requests a
 * repaint, and OnPaint draws from that stored state, so repeated paints show the same picture.
 * Clicks are passed to the parent.
 */
#include "trading/shell/verification_code.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "base/clock.h"
#include "ui/commctrl.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace trading::shell {

CCreateVerificationCode& CCreateVerificationCode::Instance() {
    static CCreateVerificationCode generator;
    return generator;
}

std::string CCreateVerificationCode::Generate() const {
    std::minstd_rand gen(base::TickCount());
    std::string code;
    // The modulo keeps the index inside the alphabet.
    for (int i = 0; i < kCodeLength; ++i) code.push_back(kCodeAlphabet[gen() % kCodeAlphabetSize]);
    return code;
}

// Ignores case but not length; comparing the sizes first also keeps the index valid for both
// strings. The casts matter because tolower is undefined for negative char values.
bool CodeMatches(const std::string& typed, const std::string& shown) {
    if (typed.size() != shown.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(typed[i])) !=
            std::tolower(static_cast<unsigned char>(shown[i])))
            return false;
    }
    return true;
}

BEGIN_MESSAGE_MAP(CodePicture, ui::Static)
ON_WM_PAINT()
END_MESSAGE_MAP()

bool CodePicture::Setup(ui::Window* dialog, int id) {
    ui::Window* placeholder = dialog->GetDlgItem(id);
    if (!placeholder) return false;
    ui::Rect r;
    // Rectangle and style have to be read before DestroyWindow. The rectangle comes in screen
    // coordinates, while a child window is placed in its parent's client coordinates.
    placeholder->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    const bool visible = (placeholder->GetStyle() & ui::WS_VISIBLE) != 0;
    placeholder->DestroyWindow();
    // The new control takes over the placeholder's id, so lookups and commands by that id now
    // reach this one.
    if (!Create(nullptr, "", visible ? ui::WS_VISIBLE : 0, r, dialog, static_cast<ui::UINT>(id)))
        return false;
    width_ = r.Width();
    height_ = r.Height();
    // One entry per pixel, row by row; OnPaint relies on this size when it reads y * width_ + x.
    noise_.assign(static_cast<size_t>(width_ * height_), 0);
    return true;
}

std::string CodePicture::GenerateAndDraw() {
    code_ = CCreateVerificationCode::Instance().Generate();
    std::minstd_rand gen(base::TickCount());
    for (auto& px : noise_) {
        const uint32_t r1 = gen() % 32768, r2 = gen() % 32768;
        // Both numbers are below 32768, so the result is too: its red byte is 0 and its green byte
        // at most 127. The noise therefore stays dark behind the white letters.
        px = (r1 % 16777215) & (r2 % 16777215);
    }
    // With a single pixel n would be 0, and the modulo below would divide by zero.
    if (noise_.size() > 1) {
        const size_t n = noise_.size() - 1;
        // About a tenth of the pixels turn white: 1200 pixels give n = 1199 and 119 draws. A pixel
        // may be drawn twice, so the real number can be lower.
        const size_t white = static_cast<size_t>(static_cast<double>(n) * 0.1);
        std::minstd_rand dots(base::TickCount() + 1);
        for (size_t i = 0; i < white; ++i) noise_[dots() % n] = 0xFFFFFF;
    }
    Redraw();
    return code_;
}

void CodePicture::Redraw() {
    if (m_hWnd) Invalidate(false);
}

void CodePicture::SetShown(bool shown) {
    shown_ = shown;
    Redraw();
}

// Reports a click as WM_COMMAND with STN_CLICKED, the form in which a standard static control
// notifies its parent.
void CodePicture::OnLButtonDown(ui::UINT, ui::Point) {
    ui::SendMessage(ui::GetParent(m_hWnd), ui::WM_COMMAND,
                    ui::MAKEWPARAM(static_cast<std::uint16_t>(GetDlgCtrlID()), ui::STN_CLICKED),
                    static_cast<ui::LPARAM>(m_hWnd));
}

void CodePicture::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    if (!shown_ || code_.empty()) return;
    const ui::Rect area(0, 0, width_, height_);
    ui::CMemDC mem(&dc, &area);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const uint32_t px = noise_[static_cast<size_t>(y * width_ + x)];
            // Noise values hold red in the high byte and blue in the low one, so they are taken
            // apart and passed to RGB by channel.
            mem.SetPixelV(x, y, ui::RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
        }
    }
    // The code's font (20 by 16 pixels), narrowed and lowered until every letter lies whole
    // inside the picture, the code centred in it.
    constexpr int kMargin = 2;
    ui::LOGFONT lf{};
    ui::SetFaceName(&lf, "新宋体");
    ui::Font font;
    ui::Size extent;
    // Width and height shrink together from 16 by 20 and reach the floor of 4 by 8 after 12 steps,
    // where the loop stops even if the text still does not fit.
    for (int width = 16, height = 20;; width = std::max(4, width - 1), height = std::max(8, height - 1)) {
        lf.lfHeight = std::min(height, std::max(8, height_));
        lf.lfWidth = width;
        font.DeleteObject();
        font.CreateFontIndirect(lf);
        const ui::HGDIOBJ before = mem.SelectObject(font);
        extent = mem.GetTextExtent(code_);
        // The font must leave the context before the next pass deletes it. extent outlives the
        // loop and is reused for centring.
        mem.SelectObject(before);
        const bool fits = extent.cx <= width_ - 2 * kMargin && extent.cy <= height_;
        if (fits || (width == 4 && height == 8)) break;
    }
    ui::HGDIOBJ old = mem.SelectObject(font);
    mem.SetBkMode(ui::TRANSPARENT);
    mem.SetTextColor(ui::RGB(255, 255, 255));
    // A picture 60 wide and a text of 48 give x = 6. The lower bound of 0 keeps the start of a too
    // large text visible.
    mem.TextOut(std::max(0, (width_ - extent.cx) / 2), std::max(0, (height_ - extent.cy) / 2), code_);
    mem.SelectObject(old);
}

}  // namespace trading::shell

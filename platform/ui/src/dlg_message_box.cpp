// Message boxes: our own modal dialog with the Windows button sets, icons, default button and
// modality, drawn text kept exactly as given, an optional countdown, and the test hook.
#include <algorithm>
#include <mutex>

#include "base/text.h"
#include "core.h"
#include "dlg_internal.h"
#include "ui/app.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/system.h"

namespace ui {

namespace {

// Shows a message box as a Dialog built at run time and returns the id of the chosen button.
// MessageBox first offers the call to the hook, then runs ShowBox directly on the UI thread or
// sends it there and waits. MessageBoxDialog computes its layout in pixels in the constructor,
// hands Dialog a template with rounded units and puts the exact pixels back in OnInitDialog. The
// box ends through OnCommand or, with a timeout, through the end timer, and the answered flag
// tells the two apart. The hook is shared between threads and guarded by its mutex.
struct HookSlot {
    std::mutex mu;
    std::function<int(const test::MessageBoxCall&)> hook;
};
// The slot is allocated once and not deleted, so it stays usable while other static objects are
// being destroyed.
HookSlot& Hook() {
    static HookSlot* h = new HookSlot;
    return *h;
}

struct BoxButton {
    int id;
    const char* text;
};

// The buttons of a box type, left to right.
std::vector<BoxButton> ButtonsOf(UINT type, bool single) {
    const BoxButton ok{IDOK, "确定"}, cancel{IDCANCEL, "取消"}, abort{IDABORT, "中止(&A)"},
        retry{IDRETRY, "重试(&R)"}, ignore{IDIGNORE, "忽略(&I)"}, yes{IDYES, "是(&Y)"},
        no{IDNO, "否(&N)"}, tryAgain{IDTRYAGAIN, "重试(&T)"}, cont{IDCONTINUE, "继续(&C)"};
    std::vector<BoxButton> b;
    // A single OK button overrides the button set in the type, though Help can still be added.
    if (single) {
        b = {ok};
    } else {
        switch (type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                b = {ok, cancel};
                break;
            case MB_ABORTRETRYIGNORE:
                b = {abort, retry, ignore};
                break;
            case MB_YESNOCANCEL:
                b = {yes, no, cancel};
                break;
            case MB_YESNO:
                b = {yes, no};
                break;
            case MB_RETRYCANCEL:
                b = {retry, cancel};
                break;
            case MB_CANCELTRYCONTINUE:
                b = {cancel, tryAgain, cont};
                break;
            default:
                b = {ok};
                break;
        }
    }
    // Help goes last, so it does not shift the positions that the default button number counts.
    if (type & MB_HELP) b.push_back({IDHELP, "帮助"});
    return b;
}

std::string AppTitle() {
    std::string t;
    if (LoadString(kAppTitleStringId, &t) && !t.empty()) return t;
    return "错误";
}

// Words wider than the text area are cut between characters so that word breaking can wrap
// them (a path or a long number would otherwise widen the box past the screen).
std::string BreakLongWords(DC& dc, const std::string& text, int maxWidth) {
    // Chinese text has no spaces, so a whole run of it counts as one word here and is cut by
    // width. Two-byte characters are stepped over as a unit, and a lone lead byte at the end
    // counts as one.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\t') {
            j += base::IsLeadByte(static_cast<unsigned char>(text[j])) && j + 1 < text.size() ? 2
                                                                                              : 1;
        }
        const std::string word = text.substr(i, j - i);
        if (!word.empty() && dc.GetTextExtent(word).cx > maxWidth) {
            std::string line;
            for (std::size_t k = 0; k < word.size();) {
                const std::size_t n =
                    base::IsLeadByte(static_cast<unsigned char>(word[k])) && k + 1 < word.size()
                        ? 2
                        : 1;
                const std::string next = line + word.substr(k, n);
                // The test for an empty line puts at least one character on each line, even one
                // wider than the limit. At 10 pixels a character and a limit of 440, a word of 100
                // characters is cut into 44, 44 and 12.
                if (!line.empty() && dc.GetTextExtent(next).cx > maxWidth) {
                    out += line + "\n";
                    line = word.substr(k, n);
                } else {
                    line = next;
                }
                k += n;
            }
            out += line;
        } else {
            out += word;
        }
        if (j < text.size()) out += text[j];
        // When the text ends in a word, j is the size and i moves past it, which ends the loop.
        i = j + 1;
    }
    return out;
}

// These sizes are pixels, not dialog units.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 440;

// Everything the template needs is ready when the constructor returns, and the object serves one
// run. The font must be set before Layout measures with it, and the text before Layout wraps it.
class MessageBoxDialog : public Dialog {
  public:
    MessageBoxDialog(HWND owner, std::string message, std::string caption, UINT type,
                     const MessageBoxOptions& options)
        : owner_(owner),
          message_(std::move(message)),
          caption_(std::move(caption)),
          type_(type),
          options_(options),
          buttons_(ButtonsOf(type, options.singleOkButton)) {
        font_ = dlg::CachedFont("宋体", 9, 0, false);
        for (const BoxButton& b : buttons_) {
            if (b.id == IDCANCEL) hasCancel_ = true;
        }
        // Esc and the close box: Cancel where there is one, OK in a box with only OK.
        if (hasCancel_) {
            // With Yes/No or Abort/Retry/Ignore neither branch applies and escResult_ stays 0,
            // which later disables the close box and makes Esc do nothing.
            escResult_ = IDCANCEL;
        } else if (buttons_.front().id == IDOK &&
                   (buttons_.size() == 1 || buttons_[1].id == IDHELP)) {
            escResult_ = IDOK;
        }
        text_ = CurrentText(options_.timeoutMs);
        Layout();
    }

    const std::string& ShownText() const { return text_; }

    // The template of the box (the layout in pixels is applied in OnInitDialog).
    DialogTemplate MakeTemplate() const {
        DialogTemplate t;
        t.caption = caption_;
        // WS_VISIBLE is left out, so CreateFromTemplate does not show the box; DoModal runs its
        // loop with MLF_SHOWONIDLE for that.
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
        if (type_ & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
        t.fontFace = "宋体";
        t.pointSize = 9;
        const Size u = GetFontBaseUnits(font_);
        // Rounds up, so that the template is not smaller than the layout. With base units of 6 by
        // 13, 75 pixels give 50 units and 75 again, but a height of 23 gives 15 units and then 24
        // pixels.
        auto ux = [&](int px) { return (px * 4 + u.cx - 1) / u.cx; };
        auto uy = [&](int py) { return (py * 8 + u.cy - 1) / u.cy; };
        t.cx = ux(client_.cx);
        t.cy = uy(client_.cy);
        const int def = DefaultIndex();
        for (int i = 0; i < int(buttons_.size()); ++i) {
            const Rect& r = buttonRects_[i];
            DialogItemTemplate it =
                i == def ? DefPushButton(buttons_[i].text, buttons_[i].id, 0, 0, 0, 0)
                         : PushButton(buttons_[i].text, buttons_[i].id, 0, 0, 0, 0);
            it.x = ux(r.left);
            it.y = uy(r.top);
            it.cx = ux(r.Width());
            it.cy = uy(r.Height());
            t.items.push_back(it);
        }
        return t;
    }

    // Stays true unless the end timer closes the box.
    bool answered = true;

  protected:
    DECLARE_MESSAGE_MAP()

    bool OnInitDialog() override {
        // Exact pixels: the template's units only approximate them.
        Rect w(0, 0, client_.cx, client_.cy);
        // The resize happens during WM_INITDIALOG, before CreateFromTemplate centres the dialog,
        // so the box is centred with its final size.
        AdjustWindowRectEx(&w, GetStyle(), false, GetExStyle());
        SetWindowPos(nullptr, 0, 0, w.Width(), w.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (int i = 0; i < int(buttons_.size()); ++i) {
            if (Window* b = GetDlgItem(buttons_[i].id)) b->MoveWindow(buttonRects_[i], false);
        }
        if (!escResult_) {
            // The WM_SYSCOMMAND case of the base dialog checks this state and drops the close
            // command.
            EnableMenuItem(GetSystemMenu(m_hWnd, false), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        }
        const int def = DefaultIndex();
        SetDefID(UINT(buttons_[def].id));
        if (Window* b = GetDlgItem(buttons_[def].id)) {
            // With MB_NOFOCUS the focus is not moved here, and SetDefID alone marks the default
            // button.
            if (!(type_ & MB_NOFOCUS)) GotoDlgCtrl(b);
        }
        if (options_.timeoutMs > 0) {
            start_ = GetTickCount();
            // A timeout below one second ticks at its own length.
            SetTimer(kTickTimer, UINT(std::min(1000, options_.timeoutMs)));
            SetTimer(kEndTimer, UINT(options_.timeoutMs));
        }
        if (type_ & MB_SETFOREGROUND) SetForegroundWindow(m_hWnd);
        // Returning true would let CreateFromTemplate move the focus to the first tab item, even
        // when another button is the default.
        return false;  // the focus is set
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        int id = LOWORD(wParam);
        if (HIWORD(wParam) != dlg::kBnClicked) return Dialog::OnCommand(wParam, lParam);
        if (id == IDHELP) {
            // Help leaves the box open and just notifies the owner.
            if (owner_ && ui::IsWindow(owner_)) ui::SendMessage(owner_, WM_HELP, 0, 0);
            return true;
        }
        // Esc and WM_CLOSE both arrive as IDCANCEL, also in a box without that button, and are
        // translated here.
        if (id == IDCANCEL && !hasCancel_) {
            if (!escResult_) return true;  // Esc and the close box do nothing here
            id = escResult_;
        }
        // An id counts only if the box has that button. Others are swallowed at the end, so an
        // IDOK in a Yes/No box does not reach the base class and close it.
        for (const BoxButton& b : buttons_) {
            if (b.id == id) {
                answered = true;
                EndDialog(id);
                return true;
            }
        }
        return true;
    }

    void OnPaint() {
        PaintDC dc(m_hWnd);
        dc.SelectObject(font_);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        // A copy is passed because DrawText takes the rectangle by pointer. The flags match those
        // used for measuring in Layout, otherwise the lines could break at other places.
        Rect r = textRect_;
        dc.DrawText(display_, &r, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        DrawIconShape(dc);
    }

    void OnTimer(std::uintptr_t id) {
        if (id == kEndTimer) {
            // Both timers stop before the dialog ends, so no further tick changes the text or the
            // result.
            KillTimer(kTickTimer);
            KillTimer(kEndTimer);
            answered = false;
            EndDialog(options_.timeoutResult);
            return;
        }
        const int elapsed = int(GetTickCount() - start_);
        const int left = options_.timeoutMs - elapsed;
        if (left <= 0) return;  // the end timer follows
        if (!options_.countdownFormat.empty()) {
            // Layout is not run again: the new text is wrapped and drawn in the rectangle measured
            // for the first one.
            text_ = CurrentText(left);
            DC measure;
            measure.CreateCompatibleDC(nullptr);
            measure.SelectObject(font_);
            display_ = BreakLongWords(measure, text_, kMaxTextWidth);
            InvalidateRect(&textRect_, true);
        }
    }

  private:
    static constexpr std::uintptr_t kTickTimer = 1;
    static constexpr std::uintptr_t kEndTimer = 2;

    std::string CurrentText(int leftMs) const {
        if (options_.timeoutMs <= 0 || options_.countdownFormat.empty()) return message_;
        // The 100 ms make up for late ticks. With a timeout of 5000 the first text says 5; a tick
        // after 1010 ms leaves 3990, which gives 4 and not 3.
        const int secs = leftMs == options_.timeoutMs ? leftMs / 1000 : (leftMs + 100) / 1000;
        return message_ + base::FormatDynamic(options_.countdownFormat.c_str(), secs);
    }

    int DefaultIndex() const {
        // The default button number sits in bits 8 and up: MB_DEFBUTTON3 is 0x200 and gives index
        // 2. In a box with two buttons that is out of range and the first button is used.
        const int n = int((type_ & MB_DEFMASK) >> 8);
        return n < int(buttons_.size()) ? n : 0;
    }

    void Layout() {
        DC dc;
        // No window exists yet, so the text is measured on a memory device context.
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(font_);
        display_ = BreakLongWords(dc, text_, kMaxTextWidth);
        Rect measure(0, 0, kMaxTextWidth, 10000);
        // An empty text is measured as one space, so the box keeps the height of a line.
        dc.DrawText(display_.empty() ? std::string(" ") : display_, &measure,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
        const bool icon = (type_ & MB_ICONMASK) != 0;
        // With an icon the text starts at 12 + 32 + 12 = 56. A text 12 pixels high then moves down
        // by (32 - 12) / 2 = 10 to sit beside the middle of the icon.
        const int left = kMargin + (icon ? kIconSize + kMargin : 0);
        int top = kMargin;
        const int textH = measure.Height();
        if (icon && textH < kIconSize) top += (kIconSize - textH) / 2;  // centred on the icon
        textRect_ = Rect(left, top, left + measure.Width() + 2, top + textH);
        iconRect_ =
            icon ? Rect(kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize) : Rect();
        const int n = int(buttons_.size());
        // Two buttons need 2 * 75 + 6 = 156 pixels, so the box is at least 180 wide with its
        // margins. If the text is wider, the row is centred under it.
        const int rowW = n * kButtonW + (n - 1) * kButtonGap;
        const int contentBottom = std::max(textRect_.bottom, iconRect_.bottom);
        const int rowTop = contentBottom + kMargin + 4;
        const int width = std::max({textRect_.right + kMargin, rowW + 2 * kMargin, 160});
        int x = (width - rowW) / 2;
        buttonRects_.clear();
        for (int i = 0; i < n; ++i) {
            buttonRects_.push_back(Rect(x, rowTop, x + kButtonW, rowTop + kButtonH));
            x += kButtonW + kButtonGap;
        }
        client_ = Size(width, rowTop + kButtonH + kMargin);
    }

    void DrawIconShape(DC& dc) {
        const UINT icon = type_ & MB_ICONMASK;
        if (!icon) return;
        const Rect r = iconRect_;
        // Blue with an "i" is the starting point, and stays for any icon value not matched below.
        COLORREF fill = RGB(0, 80, 200);
        const char* mark = "i";
        if (icon == MB_ICONHAND) {
            fill = RGB(210, 30, 30);
            mark = "X";
        } else if (icon == MB_ICONQUESTION) {
            mark = "?";
        } else if (icon == MB_ICONEXCLAMATION) {
            fill = RGB(240, 190, 0);
            mark = "!";
        }
        Brush brush(fill);
        Pen pen(PS_SOLID, 1, icon == MB_ICONEXCLAMATION ? RGB(120, 90, 0) : fill);
        const HGDIOBJ oldBrush = dc.SelectObject(brush);
        const HGDIOBJ oldPen = dc.SelectObject(pen);
        if (icon == MB_ICONEXCLAMATION) {
            const Point tri[3] = {Point(r.left + kIconSize / 2, r.top + 1),
                                  Point(r.right - 1, r.bottom - 2), Point(r.left, r.bottom - 2)};
            dc.Polygon(tri, 3);
        } else {
            dc.Ellipse(r);
        }
        // The old brush and pen go back before the local ones are destroyed at the end of the
        // function; an object should not be deleted while it is selected.
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        const HFONT bold = dlg::CachedFont("Arial", 14, FW_BOLD, false);
        const HGDIOBJ oldFont = dc.SelectObject(bold);
        dc.SetTextColor(icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
        Rect t = r;
        // The triangle is narrow at the top, so its mark is centred in the lower part.
        if (icon == MB_ICONEXCLAMATION) t.top += 6;
        dc.DrawText(mark, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectObject(oldFont);
    }

    HWND owner_;
    std::string message_;
    std::string caption_;
    UINT type_;
    MessageBoxOptions options_;
    std::vector<BoxButton> buttons_;
    HFONT font_ = 0;
    bool hasCancel_ = false;
    int escResult_ = 0;
    std::string text_;
    std::string display_;  // text_ with long words cut
    Rect textRect_, iconRect_;
    std::vector<Rect> buttonRects_;
    Size client_;
    std::uint32_t start_ = 0;
};

BEGIN_MESSAGE_MAP(MessageBoxDialog, Dialog)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
            const MessageBoxOptions& options) {
    // A stale owner handle is treated as no owner at all.
    if (owner && !IsWindow(owner)) owner = 0;
    MessageBoxDialog box(owner, text, caption, type, options);
    if (owner) {
        box.m_pParentWnd = Window::FromHandle(owner);
    } else {
        // Keeps FindModalOwner from falling back to the main window and disabling it.
        box.m_bNoDefaultOwner = true;
    }
    // A task-modal box without an owner holds every window of the thread.
    std::vector<HWND> held;
    if (!owner && (type & MB_TASKMODAL)) {
        for (HWND h : GetTopLevelWindows()) {
            // Windows that were already disabled are not recorded, so they are not enabled by
            // mistake afterwards.
            if (GetWindowThreadProcessId(h) == GetCurrentThreadId() && IsWindowEnabled(h) &&
                IsWindowVisible(h)) {
                EnableWindow(h, false);
                held.push_back(h);
            }
        }
    }
    box.InitModalIndirect(box.MakeTemplate());
    const int r = box.DoModal();
    for (HWND h : held) {
        // A held window may have been destroyed while the box was open.
        if (IsWindow(h)) EnableWindow(h, true);
    }
    if (options.answered) *options.answered = box.answered;
    // DoModal reports failure as -1; callers of MessageBox get 0 for that.
    return r < 0 ? 0 : r;
}

// A window of the UI thread to run a box from another thread on.
HWND UiThreadWindow(HWND owner) {
    // The window must be known to core, still alive and have the UI thread's queue. The given
    // owner is tried first, then the main window, then any top-level window.
    auto onUi = [](HWND h) {
        auto d = core::Find(h);
        return d && !d->dead && d->queue && d->queue->isUi;
    };
    if (owner && onUi(owner)) return owner;
    if (const HWND m = GetMainWindow(); m && onUi(m)) return m;
    for (HWND h : GetTopLevelWindows()) {
        if (onUi(h)) return h;
    }
    return 0;
}

}  // namespace

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBox(owner, text, caption, type, MessageBoxOptions());
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
               const MessageBoxOptions& options) {
    const std::string title = caption.empty() ? AppTitle() : caption;
    std::function<int(const test::MessageBoxCall&)> hook;
    {
        // The hook is copied under the lock and called after it is released, so it may show
        // another box or replace itself without a deadlock.
        std::lock_guard<std::mutex> lock(Hook().mu);
        hook = Hook().hook;
    }
    if (hook) {
        test::MessageBoxCall call;
        call.owner = owner;
        call.text = text;
        // The hook sees the countdown as the box would first show it, with the full number of
        // seconds.
        if (options.timeoutMs > 0 && !options.countdownFormat.empty())
            call.text +=
                base::FormatDynamic(options.countdownFormat.c_str(), options.timeoutMs / 1000);
        call.caption = title;
        call.type = type;
        call.singleOkButton = options.singleOkButton;
        const int r = hook(call);
        // Zero or a negative value from the hook means it did not answer, and the real box is
        // shown.
        if (r > 0) {
            if (options.answered) *options.answered = true;
            return r;
        }
    }
    if (IsUiThread()) return ShowBox(owner, text, title, type, options);
    // Boxes belong to the UI thread: the caller waits for the answer there.
    const HWND via = UiThreadWindow(owner);
    auto d = via ? core::Find(via) : nullptr;
    // Without a window on the UI thread there is nowhere to run the box, and the result is 0.
    if (!d) return 0;
    int result = 0;
    // An owner that belongs to another thread is used neither as owner nor disabled; the box then
    // runs without one.
    const HWND boxOwner = owner && core::Find(owner) && core::Find(owner)->queue->isUi ? owner : 0;
    // The lambda refers to locals of this call, so it depends on SendTask returning after the box
    // has been answered.
    core::SendTask(d, [&] { result = ShowBox(boxOwner, text, title, type, options); });
    return result;
}

int AppMessageBox(const std::string& text, UINT type) {
    HWND owner = GetActiveWindow();
    if (!owner || !IsWindow(owner)) owner = GetMainWindow();
    return MessageBox(owner, text, "", type);
}

int AppMessageBox(UINT idText, UINT type) {
    std::string text;
    // A missing string shows its id in place of the text, so 1234 appears as "1234".
    if (!LoadString(idText, &text)) text = base::Format("%u", idText);
    return AppMessageBox(text, type);
}

int FileErrorBox(HWND owner, const std::string& path, const std::string& reason) {
    return MessageBox(owner, base::Format("%s\n%s", path.c_str(), reason.c_str()), "",
                      MB_OK | MB_ICONEXCLAMATION);
}

int OutOfMemoryBox(HWND owner) { return MessageBox(owner, "内存不足。", "", MB_OK | MB_ICONHAND); }

namespace test {
// An empty function removes the hook. A call that has already copied the old one still uses it.
void SetMessageBoxHook(std::function<int(const MessageBoxCall&)> hook) {
    std::lock_guard<std::mutex> lock(Hook().mu);
    Hook().hook = std::move(hook);
}
}  // namespace test

}  // namespace ui

/*
 * Shows a notice text in a resizable window and lets the user save it or click its links.
 * SetPromptText sorts the text by ClassifyNotice: plain text goes into the rich edit view and sets
 * the window's size, while for a link or HTML the view and buttons are hidden and m_text keeps the
 * address or the path of a saved file. The object has two lifetimes: with an owner slot, closing
 * destroys and deletes it; without one, closing just hides it.
 */
#include "dialogs/notice_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/text_helpers.h"
#include "common/ui/file_pickers.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/system.h"

namespace {

constexpr int kNoticeFontId = 2022;

ui::HFONT NoticeFont() { return GetPublicData()->GetFont(kNoticeFontId); }

// Falls back to the whole screen when there is no main window.
ui::Rect MainWindowRect() {
    ui::Rect r(0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN), ui::GetSystemMetrics(ui::SM_CYSCREEN));
    if (ui::HWND main = ui::GetMainWindow()) ui::GetWindowRect(main, &r);
    return r;
}

}  // namespace

// The tests run in order, so text that starts with "www" and also contains HTML tags counts as a
// link. HTML needs the word "html" and both angle brackets somewhere in the text.
NoticeClass ClassifyNotice(const std::string& text) {
    const std::string lower = base::ToLowerText(base::TrimLeftText(text));
    if (lower.rfind("http:", 0) == 0 || lower.rfind("www", 0) == 0) return NoticeClass::kLink;
    if (lower.find("html") != std::string::npos && lower.find('<') != std::string::npos &&
        lower.find('>') != std::string::npos)
        return NoticeClass::kHtml;
    return NoticeClass::kPlain;
}

BEGIN_MESSAGE_MAP(CDlgPrompt, CTavBaseDialog)
ON_COMMAND(kNoticeSaveId, OnSaveText)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgPrompt::CDlgPrompt(ui::Window* parent, const std::string& text, CDlgPrompt** ownerSlot)
    : CTavBaseDialog(kNoticeWindowId, parent), m_initialText(text), m_ownerSlot(ownerSlot) {
    // Creating the window runs OnInitDialog, which shows m_initialText, so that member has to be
    // set before this call.
    Create(kNoticeWindowId, parent);
}

CDlgPrompt::~CDlgPrompt() {
    // With an owner slot the deletion comes from PostNcDestroy, when the window is already going;
    // destroying it here is left to the other lifetime.
    if (m_hWnd && !m_ownerSlot) DestroyWindow();
}

void CDlgPrompt::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    // Data exchange can run many times, but the view is attached only once. Without ENM_LINK in
    // its event mask it would not send the EN_LINK notifications that OnNotify waits for.
    if (!m_view.m_hWnd) {
        DDX_TavControl(pDX, kNoticeTextId, m_view);
        m_view.SetAutoURLDetect(true);
        m_view.SetEventMask(m_view.GetEventMask() | ui::ENM_LINK);
    }
}

bool CDlgPrompt::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetPromptText(m_initialText);
    return false;
}

// Sizes the window to the widest line and the number of lines, then centres it. Text that splits
// into no lines leaves the size alone.
void CDlgPrompt::FitToText(const std::string& text) {
    std::vector<std::string> lines;
    if (SplitString(text, "\r\n", &lines) < 1) return;
    // Measured in the font the text view shows it in.
    ui::HFONT font = m_view.m_hWnd ? ui::HFONT(m_view.SendMessage(ui::WM_GETFONT)) : 0;
    if (!font) font = NoticeFont();
    ui::ClientDC dc(m_hWnd);
    ui::HGDIOBJ old = dc.SelectObject(ui::HGDIOBJ(font));
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, int(dc.GetTextExtent(line).cx));
    ui::TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // The old font goes back before the device context is released, since a font must not be left
    // selected in it.
    dc.SelectObject(old);
    const ui::Rect main = MainWindowRect();
    // Beyond the text: the view's scroll bar and the window's frame, so a line fits unwrapped.
    ui::Rect outer, inner;
    GetWindowRect(&outer);
    GetClientRect(&inner);
    const int chrome = ui::GetSystemMetrics(ui::SM_CXVSCROLL) + outer.Width() - inner.Width();
    // The inner max keeps the upper bound at 200 or more, because std::clamp needs bounds in
    // order. A widest line of 500 with 30 of chrome and a main window of 1000 gives 550, within
    // 200 to 960.
    const int width = std::clamp(widest + 20 + chrome, 200, std::max(200, main.Width() - 40));
    const int height = std::clamp((tm.tmHeight + 7) * (int(lines.size()) + 1) + 40, 100, std::max(100, main.Height() - 40));
    ui::Rect r;
    GetWindowRect(&r);
    MoveWindow(r.left, r.top, width, height);
    CenterWindow();
}

// Before the window exists only the text is stored. The return value is 0 on each path, so it does
// not tell whether the notice could be shown.
int CDlgPrompt::SetPromptText(const std::string& text) {
    m_text = text;
    if (!m_hWnd) return 0;
    const NoticeClass kind = ClassifyNotice(text);
    if (kind == NoticeClass::kPlain) {
        // The font has to be set before FitToText, which measures with the view's font.
        m_view.SendMessage(ui::WM_SETFONT, ui::WPARAM(NoticeFont()), 1);
        FitToText(text);
        SetWindowText("信息提示");
        m_view.SetWindowText("");
        m_view.SetReadOnly(true);
        m_view.SetBackgroundColor(false, ui::RGB(255, 255, 255));
        m_view.SetWindowText(text);
        m_view.SetSel(0, 0);
        if (ui::Window* close = GetDlgItem(ui::IDOK)) close->SetFocus();
        return 0;
    }
    std::string caption;
    int width = 0, height = 0;
    if (kind == NoticeClass::kLink) {
        std::vector<std::string> parts;
        SplitString(base::TrimLeftText(text), ";", &parts);
        // A link notice reads address;width;height;caption. With 640 and 480 in the middle the
        // window becomes 640 by 480 and m_text keeps just the address. With fewer than three parts
        // m_text stays the whole text and the size is unchanged.
        if (parts.size() > 2) {
            m_text = parts[0];
            width = std::atoi(parts[1].c_str());
            height = std::atoi(parts[2].c_str());
        }
        if (parts.size() > 3) caption = parts[3];
    } else {
        const std::string path = GetAppSubDirectory(kSubDirSetting) + "Notice.cfg";
        // If the file cannot be written, the method stops with the HTML itself in m_text and the
        // controls untouched.
        if (!base::AtomicReplaceFile(path, text)) return 0;
        m_text = path;
    }
    SetWindowText(caption);
    for (int id : {kNoticeTextId, int(ui::IDOK), kNoticeSaveId})
        if (ui::Window* w = GetDlgItem(id)) {
            w->EnableWindow(false);
            w->ShowWindow(ui::SW_HIDE);
        }
    // atoi gives 0 for a field that is not a number, so such a size is ignored.
    if (width > 0 && height > 0) MoveWindow(0, 0, width, height);
    return 0;
}

std::string CDlgPrompt::ViewText() const { return m_view.m_hWnd ? m_view.GetWindowText() : std::string(); }

// Refuses SW_SHOW when both the view and m_text are empty; other commands go through. Returns 1 if
// the window was visible before the call, not whether it is now.
int CDlgPrompt::ShowPrompt(int showCommand) {
    if (!m_hWnd) return 0;
    if (showCommand == ui::SW_SHOW && ViewText().empty() && m_text.empty()) return 0;
    const bool wasVisible = IsWindowVisible();
    ShowWindow(showCommand);
    return wasVisible ? 1 : 0;
}

void CDlgPrompt::OnCancel() {
    if (m_ownerSlot) {
        DestroyWindow();
        return;
    }
    ShowWindow(ui::SW_HIDE);
}

void CDlgPrompt::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (m_ownerSlot) {
        *m_ownerSlot = nullptr;
        // Only an object with an owner slot deletes itself, so it must come from new; the slot is
        // cleared first.
        delete this;
    }
}

void CDlgPrompt::OnSize(ui::UINT, int, int) {
    ui::Window* save = GetDlgItem(kNoticeSaveId);
    ui::Window* close = GetDlgItem(ui::IDOK);
    // A size message can arrive during creation, before the view is attached.
    if (!save || !close || !m_view.m_hWnd) return;
    ui::Rect client, saveRect, closeRect;
    GetClientRect(&client);
    save->GetWindowRect(&saveRect);
    close->GetWindowRect(&closeRect);
    // Leaves room for the buttons with 5 pixels above and below: a client height of 300 and
    // buttons of 23 give a view of 267 and buttons at 272.
    const int viewHeight = std::max(0, client.Height() - saveRect.Height() - 10);
    m_view.MoveWindow(0, 0, client.Width(), viewHeight);
    const int y = viewHeight + 5;
    // Uses the save button's width for the close button too, which relies on the template giving
    // both the same width. At a client width of 400 and buttons of 80, close starts at 315 and
    // save at 225.
    const int closeX = client.Width() - 5 - saveRect.Width();
    close->MoveWindow(closeX, y, closeRect.Width(), closeRect.Height());
    save->MoveWindow(closeX - 10 - saveRect.Width(), y, saveRect.Width(), saveRect.Height());
}

void CDlgPrompt::OnSaveText() {
    CTavFileDialogBase dialog(false, "txt", nullptr, ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY,
                              "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = "保存数据";
    if (dialog.DoModal() != ui::IDOK) return;
    base::AtomicReplaceFile(dialog.GetPathName(), ViewText());
}

bool CDlgPrompt::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* pResult) {
    const auto* header = ui::UnpackPtr<ui::NMHDR>(lParam);
    if (header && int(header->idFrom) == kNoticeTextId && header->code == ui::UINT(ui::EN_LINK)) {
        const auto* link = ui::UnpackPtr<ui::ENLINK>(lParam);
        // A link also reports mouse moves and presses; acting on the button release opens it once
        // per click.
        if (link->msg == ui::WM_LBUTTONUP) {
            // The notice comes from a server: only a web address is opened, by the browser.
            ui::OpenWebLink(base::TrimText(m_view.GetTextRange(link->chrg.cpMin, link->chrg.cpMax)));
            if (pResult) *pResult = 1;
            return true;
        }
    }
    return CTavBaseDialog::OnNotify(wParam, lParam, pResult);
}

// The constructor creates the window by kNoticeWindowId, so the template has to be registered
// before the first CDlgPrompt is made.
void RegisterNoticeWindowTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kNoticeWindowId;
    t.caption = "提示：";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 240;
    t.cy = 140;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        ui::Control("", kNoticeTextId, ui::RICHEDIT_CLASS,
                    ui::ES_MULTILINE | ui::ES_READONLY | ui::WS_VSCROLL | ui::WS_BORDER | ui::ES_AUTOVSCROLL, 0, 0,
                    240, 118),
        ui::PushButton("另存为...", kNoticeSaveId, 126, 122, 50, 14, 0, ui::WS_VISIBLE),
        ui::DefPushButton("关闭", ui::IDOK, 184, 122, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

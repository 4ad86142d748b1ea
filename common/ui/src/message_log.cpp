/*
 * Keeps a running text log in a rich edit control. AddMessage either queues the text, while
 * m_bFrozen is set, or hands it to AddLine, which puts the time in front if wanted, appends at the
 * end in the given colour and trims the oldest text. Clicks on links in the log come to OnLink,
 * which opens them as web addresses.
 */
#include "common/ui/message_log.h"

#include <base/text.h>
#include <ui/input.h>

#include <cstdio>

#include "common/calendar.h"

BEGIN_MESSAGE_MAP(CChatRichEd, ui::RichEditCtrl)
ON_NOTIFY_REFLECT(ui::EN_LINK, OnLink)
END_MESSAGE_MAP()

CChatRichEd::CChatRichEd() {
    m_cf.dwMask = ui::CFM_BOLD | ui::CFM_ITALIC | ui::CFM_UNDERLINE | ui::CFM_STRIKEOUT |
                  ui::CFM_LINK | ui::CFM_SIZE | ui::CFM_COLOR | ui::CFM_FACE | ui::CFM_OFFSET |
                  ui::CFM_CHARSET;
    m_cf.dwEffects = 0;
    m_cf.yHeight = 200;  // 10 points
    m_cf.yOffset = 0;
    m_cf.crTextColor = 0;
    m_cf.bCharSet = 134;           // GB 2312
    m_cf.bPitchAndFamily = 0x31;   // modern, fixed pitch
    std::snprintf(m_cf.szFaceName, sizeof(m_cf.szFaceName), "%s", "宋体");
}

void CChatRichEd::Clear() {
    SetSel(0, -1);
    ReplaceSel("");
}

void CChatRichEd::AddMessage(const std::string& text, ui::COLORREF colour) {
    // A queued text is stored raw: the time stamp is only made in AddLine.
    if (m_bFrozen) {
        m_pendingLines.push_back(text);
        return;
    }
    AddLine(text, colour);
}

// No line break is added here, so the text must bring its own.
void CChatRichEd::AddLine(const std::string& text, ui::COLORREF colour) {
    std::string line = text;
    if (m_bTimeStamp) {
        const int now = GetCurrentTimeLong();
        char stamp[16];
        // The time is one number, HHMMSS: 93005 gives 93005 / 10000 = 9, 930 % 100 = 30 and 5,
        // printed as "09:30:05 ".
        std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d ", now / 10000, now / 100 % 100,
                      now % 100);
        line = stamp + text;
    }
    const long length = GetTextLength();
    const ui::HWND focus = ui::GetFocus();
    HideSelection(true, false);
    SetSel(length, length);
    ui::CHARFORMAT cf = m_cf;
    // With the automatic colour flag set, the control would ignore crTextColor.
    cf.dwEffects &= ~ui::CFE_AUTOCOLOR;
    cf.crTextColor = colour;
    cf.dwMask = ui::CFM_COLOR;
    SetSelectionCharFormat(cf);
    ReplaceSel(line.c_str(), false);
    SetSel(-1, -1);
    // The length was taken before the append, so the log can pass the limit by one message before
    // it is cut.
    if (length > kTrimAbove) {
        SetSel(0, kTrimChars);
        ReplaceSel("", false);
        SetSel(-1, -1);
    }
    HideSelection(false, false);
    SendMessage(ui::EM_SCROLLCARET);
    if (focus && focus != m_hWnd) ui::SetFocus(focus);
}

void CChatRichEd::OnLink(ui::NMHDR* nm, ui::LRESULT* result) {
    const auto* link = reinterpret_cast<const ui::ENLINK*>(nm);
    *result = 0;
    if (link->msg == ui::WM_LBUTTONDOWN) {
        long start = 0, end = 0;
        // The user's selection is saved and put back around the reading of the link.
        GetSel(start, end);
        const std::string url = GetTextRange(link->chrg.cpMin, link->chrg.cpMax);
        SetSel(start, end);
        ui::WaitCursor wait;
        // Only web links leave the program: a link text naming a file or a program is not run.
        ui::OpenWebLink(base::TrimText(url));
        *result = 1;
    } else if (link->msg == ui::WM_LBUTTONUP) {
        *result = 1;
    }
}

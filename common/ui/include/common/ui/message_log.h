// A read-mostly message log on the rich edit control: each message is appended at the end in
// its own colour, optionally behind a time stamp; the log trims its oldest text when it grows
// large; web links in the text open with the desktop's browser when clicked.
#pragma once

#include <ui/ctl_richedit.h>

#include <string>
#include <vector>

class CChatRichEd : public ui::RichEditCtrl {
  public:
    // Past this many characters the next message first removes the oldest kTrimChars.
    static constexpr long kTrimAbove = 125000;
    static constexpr long kTrimChars = 50000;

    CChatRichEd();

    void Clear();
    // Frozen: queued (without its colour) for the owner to show later; else AddLine.
    void AddMessage(const std::string& text, ui::COLORREF colour);
    // "hh:mm:ss text" (with the time stamp) in the colour; callers add their own line breaks.
    void AddLine(const std::string& text, ui::COLORREF colour);

    std::vector<std::string> m_pendingLines;
    bool m_bFrozen = false;
    bool m_bTimeStamp = true;
    ui::CHARFORMAT m_cf;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnLink(ui::NMHDR* nm, ui::LRESULT* result);
};

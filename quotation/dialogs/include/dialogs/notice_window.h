// The notice window: a modeless, sizeable window that shows a notice text arriving at run time
// (a server notice, a download message), sized to the text. A notice that is a link
// ("URL;width;height;caption") or HTML text keeps the link, or the stored HTML file, as its text
// and hides its text view; links in a plain notice open with the desktop's browser, http and
// https only.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"
#include "ui/ctl_richedit.h"

inline constexpr ui::UINT kNoticeWindowId = 10015;
inline constexpr int kNoticeTextId = 1309;
inline constexpr int kNoticeSaveId = 10060;

enum class NoticeClass { kPlain = 0, kLink = 1, kHtml = 2 };
// A link begins with "http:" or "www" (after blanks, any case); HTML holds "html", "<" and ">".
NoticeClass ClassifyNotice(const std::string& text);

class CDlgPrompt : public CTavBaseDialog {
  public:
    // Made at once, modeless and hidden. With an owner slot, Cancel destroys the window and the
    // object clears the slot and deletes itself when the window goes.
    CDlgPrompt(ui::Window* parent, const std::string& text, CDlgPrompt** ownerSlot = nullptr);
    ~CDlgPrompt() override;

    int SetPromptText(const std::string& text);
    // Show command 5 with nothing to show: 0 and stays hidden; otherwise whether it was visible.
    int ShowPrompt(int showCommand);
    const std::string& Text() const { return m_text; }
    // The text view's text.
    std::string ViewText() const;

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override { OnCancel(); }
    void PostNcDestroy() override;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnSize(ui::UINT type, int cx, int cy);
    void OnSaveText();
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

  private:
    void FitToText(const std::string& text);

    ui::RichEditCtrl m_view;
    std::string m_text;
    std::string m_initialText;
    CDlgPrompt** m_ownerSlot;
};

void RegisterNoticeWindowTemplate(ui::ResourceModule* module);

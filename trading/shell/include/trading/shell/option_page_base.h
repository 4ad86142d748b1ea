// The base of every page of the options window: a child dialog that loads its settings into its
// controls, validates and stores them when asked, and tells its parent when the user changed
// something (message 1120). Pages are made on the heap and delete themselves with their window.
#pragma once

#include <string>

#include "trading/shell/base_dialog.h"
#include "ui/dialog.h"

namespace trading::shell {

// A page tells the options window that a setting changed (it enables Apply).
inline constexpr ui::UINT kMsgOptionChanged = 1120;

class CModelessBaseDlg : public ui::Dialog {
  public:
    CModelessBaseDlg(ui::UINT templateId, ui::Window* parent);

    virtual void SetSubject(const std::string&) {}
    virtual void SetNotifyMessage(ui::UINT message) { notifyMessage = message; }
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    virtual bool Validate() { return true; }
    virtual bool IsUnchanged() { return true; }

    // What every setting control's change notice calls.
    void SetModified();
    bool IsModified() const { return changed; }
    void SetModifiedFlag(bool on) { changed = on; }
    ui::UINT NotifyMessage() const { return notifyMessage; }

    // Creates the page from its template as a child of the parent.
    bool CreatePage(ui::Window* parent);
    // The page's template; the base has a plain child page of the template id.
    virtual ui::DialogTemplate PageTemplate() const;

    bool OnInitDialog() override;
    void OnCancel() override {}  // Escape inside a page closes nothing
    void OnOK() override {}
    void PostNcDestroy() override { delete this; }

  protected:
    // Control notices of setting controls mark the page changed, except while loading.
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool loading_ = false;
    bool changed = false;
    ui::UINT notifyMessage = 0;
    ui::UINT templateId_;
};

}  // namespace trading::shell

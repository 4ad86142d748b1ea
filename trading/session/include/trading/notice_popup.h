// The trade notice popup: a modeless window that shows one queued notice at a time, pages
// through the queue and empties it when closed. Its texts, size and paging come from
// BuildTradeTipView.
#pragma once

#include <functional>
#include <string>

#include "trading/notice_queue.h"
#include "ui/dialog.h"

namespace trading {

class CTips2Dlg : public ui::Dialog {
  public:
    enum : int { IDD = 191, kIdBody = 1290, kIdPrev = 1314, kIdNext = 1315, kIdNoMore = 1048 };
    // Called with the option key ("TipsAskSus" ...) that "下次不再提醒" switches off.
    using OptionOff = std::function<void(const char* key)>;

    CTips2Dlg(CTradeTipQueue& queue, const CReferenceData& refs, OptionOff optionOff = {});

    // Creates the hidden window owned by `owner`.
    bool Create(ui::Window* owner);
    // Shows the notice at `index` (the last one for an index outside the queue); an empty
    // queue changes nothing.
    void ShowTip(int index);

    int ShownIndex() const { return m_index; }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { OnClose(); }
    void OnClose();
    void OnPrev();
    void OnNext();

  private:
    CTradeTipQueue& m_queue;
    const CReferenceData& m_refs;
    OptionOff m_optionOff;
    int m_index = -1;
    int m_kind = 0;
    // Places taken at creation, in client coordinates: body, prev, next, check box, OK.
    ui::Rect m_saved[5];
};

}  // namespace trading

// A cut page as the page frame sees it: the frame gathers the requests of all its cells into
// one send and hands every checked answer to each cell.
#pragma once

#include "common/code_info.h"
#include "frame/page_view.h"

class CQXChildFrame;
class CViewCutPage;
class FramePageHost;

class CutPageFrameView : public PageView {
  public:
    CutPageFrameView(CQXChildFrame* frame, CViewCutPage* page, FramePageHost* host = nullptr);

    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    void RequestPageData() override;
    void OnAnswer(const CommData& answer) override;
    bool IsUsable() const override;
    // The page repaints with the new display settings.
    void OnDisplaySettingsChanged() override;
    // The wizard's result becomes the host's wizard entry and reaches the page as the wizard's
    // Enter (quick numbers, blocks, instruments); an instrument chosen becomes the page's: the
    // frame's tab shows it and the page's requests lead with it.
    bool OnWizardResult(const WizardResultData& result) override;
    // Formulas and texts chosen go to the region of the frame's current page (else of the
    // page's chart cell).
    void OnFormulaChosen(uintptr_t kind, void* formula) override;
    void OnTextChosen(const std::string& text) override;
    void OnFormulaUpdate(ui::WPARAM wParam, ui::LPARAM lParam) override;
    // The period goes to the frame's current cut page (the pane the user works in).
    bool OnPeriodEntry(int entry) override;
    // The frame's unit operations, splits, back and star-chart choices act on that page too
    // (cut_page_frame_commands.cpp).
    bool OnFrameCommand(ui::UINT id) override;
    bool UpdateFrameCommand(ui::CmdUI* cmd) override;

    // The page's tables of blocks list their blocks as they are now.
    void OnBlocksChanged() override;
    // The page's window takes the focus the frame gives its view.
    ui::HWND GetViewWindow() const override;

    CViewCutPage* GetPage() const { return page_; }

  private:
    // The frame's current cut page, null while the page has no window.
    CViewCutPage* ActivePage() const;
    CQXChildFrame* frame_;
    CViewCutPage* page_;
    FramePageHost* host_;
    CodeInfo chosen_{};
};

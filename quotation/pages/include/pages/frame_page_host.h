// The page frame as its cut pages' host: the frame's active page, its commands and keys, its
// refresh, and the owner of the pages' menus.
#pragma once

#include "pages/cut_page_host.h"
#include "ui/types.h"

class CQXChildFrame;

class FramePageHost : public CutPageHost {
  public:
    explicit FramePageHost(CQXChildFrame* frame) : frame_(frame) {}

    // The pane the user last clicked while it lives, else the asking page.
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override;
    void SetCurrentPage(CViewCutPage* page) override;
    void SendKeyToFrame(int key, CViewCutPage* page) override;
    void SendFrameCommand(ui::UINT id) override;
    void RequestPageData(CViewCutPage* page) override;
    void SendCharToFrame(ui::UINT ch) override;
    ui::Window* MenuOwner(CViewCutPage* page) override;
    bool HasMainWindow() override;

  private:
    CQXChildFrame* frame_;
    ui::HWND current_ = 0;  // a pane may go with its cut: kept by handle
};

#include "frame/frame_parts.h"

#include "frame/child_frame.h"
#include "frame/quote_sender.h"
#include "shell/main_frame.h"

void FrameShellParts::OpenFirstPages(ui::WinApp&) {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !main->GetSafeHwnd()) return;
    // The window owns the frame: it deletes itself when it is destroyed.
    auto* page = new CQXChildFrame();
    if (!page->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, main)) {
        delete page;
        return;
    }
    page->ShowWindow(ui::SW_SHOWMAXIMIZED);
    main->MDIActivate(page);
    main->AddPage(page);
    SetQuoteServiceReady(true);
}

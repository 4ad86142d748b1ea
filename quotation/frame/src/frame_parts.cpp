#include "frame/frame_parts.h"

#include "frame/child_frame.h"

#include <mutex>
#include <string>

#include "chart/display_names.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "qdata/init_packet_worker.h"
#include "qdata/qx_disk_comm.h"
#include "frame/first_page_view.h"
#include "frame/frame_windows.h"
#include "frame/quote_service.h"
#include "shell/main_frame.h"

void FrameShellParts::OpenFirstPages(ui::WinApp&) {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !main->GetSafeHwnd()) return;
    // The window owns the frame: it deletes itself when it is destroyed.
    auto* page = new CQXChildFrame();
    if (!page->CreateChild("行情报价", ui::kFrameDefaultStyle, nullptr, main)) {
        delete page;
        return;
    }
    page->AdoptPageView(std::make_unique<FirstPageView>(page));
    page->ShowWindow(ui::SW_SHOWMAXIMIZED);
    main->MDIActivate(page);
    main->AddPage(page);
    StartConnectionOnce(page);
}

bool FrameShellParts::OpenInstrumentPage(std::string_view code) {
    const std::string text(code);
    StockUserInfo* instrument;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        instrument = FindStockByCode(text.c_str(), 0, kFindByCode, false);
    }
    if (!instrument) return false;
    // The page that shows it comes with the pages; until then it becomes the current code.
    SetCurrentCode(instrument->codeInfo);
    return true;
}

void FrameShellParts::CloseLocalStore() {
    DestroyAlarmWindow();
    StopQuoteService();
    DeleteDiskCommunication();
}

void FrameShellParts::FreeSharedStores() {
    // The page frames are down and the formula library closed: nothing points at the instrument
    // tables and the shared data stores any more.
    FreeSharedDataStores();
}

#include "pages/frame_page_host.h"

#include <cstring>

#include <mutex>

#include "chart/public_data.h"
#include "common/code_info.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "frame/frame_windows.h"
#include "frame/child_frame.h"
#include "frame/frame_toolbars.h"
#include "frame/page_windows.h"
#include "pages/cut_page.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/quick_codes.h"
#include "qdata/init_packet_worker.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace {

// Keys and characters the frame takes from its pages carry this second parameter.
constexpr ui::LPARAM kFromPage = ui::LPARAM(int32_t(0xFFFF0000));
// Blocks are listed among the instruments under this exchange.
constexpr uint16_t kBlockExchange = 0x1400;

CViewCutPage* PaneOf(CChildFrame* frame) { return frame ? frame->GetPagePane() : nullptr; }

}  // namespace

bool FramePageHost::IsQuoteToolBarShown() {
    return frame_ && IsFrameToolBarShown(FindFrameToolBar(frame_->ToolBars(), kRightToolBarType));
}

void FramePageHost::HideHistoryReview() { HideHistoryWindow(); }

CViewCutPage* FramePageHost::GetActiveCutPage(CViewCutPage* asking) {
    if (current_ && ui::IsWindow(current_))
        if (auto* page = dynamic_cast<CViewCutPage*>(ui::Window::FromHandlePermanent(current_)))
            return page;
    return asking;
}

void FramePageHost::OpenSystemSettings(int page) { ShowSystemSettings(frame_, page); }

void FramePageHost::SetCurrentPage(CViewCutPage* page) { current_ = page ? page->m_hWnd : 0; }

void FramePageHost::SendKeyToFrame(int key, CViewCutPage* page) {
    if (frame_ && frame_->m_hWnd)
        frame_->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), ui::PackPtr(page));
}

void FramePageHost::SendFrameCommand(ui::UINT id) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_COMMAND, id, 0);
}

void FramePageHost::RequestPageData(CViewCutPage* page) {
    if (page) page->RequestData();
    if (frame_ && frame_->m_hWnd) frame_->RefreshPage();
}

void FramePageHost::SendCharToFrame(ui::UINT ch) {
    if (frame_ && frame_->m_hWnd) frame_->SendMessage(ui::WM_CHAR, ch, kFromPage);
}

ui::Window* FramePageHost::MenuOwner(CViewCutPage* page) {
    if (frame_ && frame_->m_hWnd) return frame_;
    return CutPageHost::MenuOwner(page);
}

bool FramePageHost::HasMainWindow() { return ui::GetMainWindow() != 0; }

CViewCutPage* FramePageHost::OpenPage(int pageId, ui::UINT command, bool* otherFrame) {
    const ui::UINT* run = command ? &command : nullptr;
    CChildFrame* frame = OpenPageFrame(pageId, true, 0, run, 0);
    if (otherFrame) *otherFrame = frame && static_cast<CQXChildFrame*>(frame) != frame_;
    return PaneOf(frame);
}

bool FramePageHost::ShowParam(const StockSourceItem& param, int pageId, ParamTarget target,
                              bool request) {
    int id = pageId;
    if (target == ParamTarget::kMultiPage || target == ParamTarget::kRanking) id = kMultiPageId;
    if (id == 0) id = kReportPageId;
    // A page of the asked kind in this frame takes the block itself.
    auto* own = dynamic_cast<CChildFrame*>(frame_);
    if (target == ParamTarget::kInPage && own && own->GetPageId() == id) {
        if (CViewCutPage* pane = own->GetPagePane()) {
            pane->ShowStockPage(param, request);
            return true;
        }
    }
    CQXDocManager* manager = GetPageDocManager();
    CChildFrame* frame = manager ? manager->OpenPage(id, true, &param, nullptr) : nullptr;
    if (!frame) return false;
    if (CViewCutPage* pane = frame->GetPagePane()) pane->ShowStockPage(param, request);
    return true;
}

CViewCutPage* FramePageHost::OpenPageByName(const std::string& name, const CodeInfo& code) {
    // The page reports a missing page file itself.
    CViewCutPage* pane = PaneOf(OpenNamedPageQuietly(name));
    if (pane && !code.IsEmpty()) pane->SetStock(code, 0);
    return pane;
}

bool FramePageHost::OpenMainMenuPage() {
    CChildFrame* frame = OpenPageFrame(kHtmlPageId, true, 0, nullptr, 0);
    return frame && frame->GetActiveView();
}

void FramePageHost::OpenStockPage(const CodeInfo& code) {
    if (code.IsEmpty()) return;
    StockUserInfo* record = nullptr;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        record = FindStock(&code, false);
    }
    if (record) OpenStockPageFrame(record, kQuotePageId, true, nullptr, nullptr, 0);
}

void FramePageHost::EscapeToReport(CViewCutPage*) {
    OpenPageFrame(kReportPageId, true, 0, nullptr, 0);
}

std::string FramePageHost::PageName() {
    auto* frame = dynamic_cast<CChildFrame*>(frame_);
    const PageInfoItem* info = frame ? frame->GetPageInfo() : nullptr;
    return info ? info->name : std::string();
}

std::string FramePageHost::WizardText() {
    // The record's text need not be terminated.
    return std::string(entry_.text, strnlen(entry_.text, sizeof(entry_.text)));
}

std::optional<StockSourceItem> FramePageHost::QuickCodeParam(int number) {
    return ::QuickCodeParam(number);
}

std::vector<std::string> FramePageHost::SystemBlocks() {
    std::vector<std::string> names;
    CPublicData* data = GetPublicData();
    if (!data) return names;
    const int count = data->GetBlockNameCount();
    for (int i = 0; i < count; ++i) names.push_back(data->GetBlockNameAt(i));
    return names;
}

bool FramePageHost::IsUserBlock(const std::string& name) {
    CPublicData* data = GetPublicData();
    return data && data->IsUserBlock(name) != 0;
}

std::optional<KeyInstrument> FramePageHost::FindInstrument(const CodeInfo& chosen,
                                                           const std::string& text) {
    CodeInfo code;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        StockUserInfo* found = nullptr;
        if (!chosen.IsEmpty())
            found = FindStock(&chosen, false);
        else if (!text.empty())
            found = FindStockByCode(text.c_str(), 0, kFindByCode, false);
        if (found) {
            code = found->codeInfo;
        } else if ((chosen.marketType & 0xFF00) == kBlockExchange) {
            code = chosen;  // a block the wizard listed is no instrument of the tables
        } else {
            return std::nullopt;
        }
    }
    KeyInstrument out;
    out.code = code;
    out.isIndex = IsIndex(code);
    out.isUserBlock = (code.marketType & 0xFF00) == kBlockExchange && IsUserBlock(code.GetCode());
    return out;
}

/*
 * Locates the frame that hosts the charts and resolves a stock source into instruments.
 * GetBaseMainFrame tries the given view, then asks the main window by message, and last takes the
 * remembered host; the hook set by the constructor relies on it to find the current instrument.
 * GetStockList picks a path from the source's kind and gathers whole markets through ListMarket.
 * The host, the global source and the current code are file-level variables without locking.
 */
#include "chart/frame_host.h"

#include <cstring>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "qdata/qx_disk.h"
#include "ui/message_queue.h"
#include "ui/win_app.h"
#include "ui/window.h"

namespace {

CQXBaseMainFrame* g_currentHost = nullptr;
StockSourceItem g_globalSource;
CodeInfo g_currentCode;

// Copies the current view's current instrument of the host that is found without a view.
void CopyCurrentStock(StockUserInfo* destination, int) {
    if (!destination) return;
    CQXBaseMainFrame* host = GetBaseMainFrame(nullptr);
    CQXView* view = host ? host->GetCurrentView() : nullptr;
    StockUserInfo* current = view ? view->GetCurrentStockRecord() : nullptr;
    if (current) destination->CopyFrom(current);
}

// Appends the instruments of one market; answers the first position or -1.
int ListMarket(uint16_t market, std::vector<StockUserInfo*>* list, int* count) {
    if (market == 0xFFFF) return -1;
    const int first = GetMarketFirstPos(market);
    int n = GetMarketStockCount(market);
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    // For market codes from 0x5100 to 0x51FF the bourse's own count replaces the general one.
    if ((market & 0xFF00) == 0x5100 && bourse) n = bourse->GetStockCount();
    // The count is stored before the checks below, so it may be set even when the answer is -1.
    if (count) *count = n;
    if (first < 0 || !bourse) return -1;
    if (list)
        for (int i = 0; i < n; ++i)
            if (StockUserInfo* s = bourse->GetStockAt(first + i)) list->push_back(s);
    return first;
}

void StorePosition(const std::vector<StockUserInfo*>& list, const CodeInfo& code, int* position) {
    // The position is both input and output: only -1 asks for a search. The result counts from 1,
    // so index 0 is stored as 1, and -1 remains if the code is not in the list.
    if (!position || *position != -1) return;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->codeInfo == code) {
            *position = int(i) + 1;
            return;
        }
}

}  // namespace

CQXBaseMainFrame::CQXBaseMainFrame() {
    g_currentHost = this;
    // A hook that is already installed is kept.
    if (!GetCurrentStockHook()) SetCurrentStockHook(&CopyCurrentStock);
}

CQXBaseMainFrame::~CQXBaseMainFrame() {
    self = nullptr;
    g_currentHost = nullptr;
}

CQXBaseMainFrame* CQXBaseMainFrame::GetCurrentHost() { return g_currentHost; }

// With a list the instruments are appended to it and the return value is null; a record is
// returned only when no list is given.
StockUserInfo* CQXBaseMainFrame::GetStockList(const StockSourceItem* source, int* count,
                                              std::vector<StockUserInfo*>* list, int* position) {
    if (count) *count = 0;
    if (!source) return nullptr;
    const uint16_t market = source->code.marketType;
    // Only bits 8 to 11 select the path, so a kind of 0x234 is handled as 0x200.
    const uint32_t kind = uint32_t(source->kind) & 0xF00;
    if (kind == 0x700) return nullptr;
    if (kind == 0x100) {
        // The markets end at the first value that is not positive as a signed 16-bit number, or
        // after 12. The count reported is the size of the whole list, including what the caller
        // had in it.
        if (int16_t(source->markets[0]) > 0 && list) {
            for (int i = 0; i < 12 && int16_t(source->markets[i]) > 0; ++i)
                ListMarket(uint16_t(source->markets[i]), list, nullptr);
            if (count) *count = int(list->size());
            return nullptr;
        }
        // A combined market is split by its low digit: 0x1141 yields 0x1101 and 0x1201. Since
        // 0x1141 without bit 0x40 is 0x1101, it also takes in 0x1206.
        if ((market & 0xF000) == 0x1000 && (market & 0x40) && list) {
            ListMarket(uint16_t(0x1100 | (market & 0xF)), list, nullptr);
            ListMarket(uint16_t(0x1200 | (market & 0xF)), list, nullptr);
            if ((market & 0xFFBF) == 0x1101) ListMarket(0x1206, list, nullptr);
            StorePosition(*list, source->code, position);
            if (count) *count = int(list->size());
            return nullptr;
        }
    }
    if (kind == 0x200 || kind == 0x300) {
        // The extra zero byte ends the text even if the name fills its whole field.
        char name[sizeof source->name + 1] = {};
        std::memcpy(name, source->name, sizeof source->name);
        if (list && name[0]) {
            const int n = GetPublicData()->FillListFromBlockFile(list, name, false, CodeInfo(),
                                                                 nullptr, nullptr);
            if (count) *count = n;
        }
        return nullptr;
    }
    int n = 0;
    const size_t before = list ? list->size() : 0;
    const int first = ListMarket(market, list, &n);
    if (count) *count = n;
    if (first < 0) return nullptr;
    if (list) {
        StorePosition(*list, source->code, position);
        // ListMarket skips null records, so fewer than n may have been added; the count then
        // becomes the list's full size. With 100 expected and 98 added to an empty list it is 98.
        if (count && int(list->size() - before) != n) *count = int(list->size());
        return nullptr;
    }
    if (first > 0) {
        CQXBourseInfo* bourse = GetMarketBourseInfo(market);
        return bourse ? bourse->GetStockAt(first) : nullptr;
    }
    return nullptr;
}

StockUserInfo* CQXBaseMainFrame::GetNextStock(const char* code, uint16_t market, int flag) {
    // The leading :: selects the free function; without it the method would call itself.
    return ::GetNextStock(code, market, flag);
}

StockUserInfo* CQXBaseMainFrame::GetPrevStock(const char* code, uint16_t market, int flag) {
    return ::GetPrevStock(code, market, flag);
}

StockSourceItem* CQXBaseMainFrame::GetActivePageSource() const {
    CQXView* page = GetActivePage();
    return page ? page->GetPageParam() : nullptr;
}

ui::UINT GetTavMainMessage() {
    // Windows gives the same number to everyone registering this string, so the sender and the
    // main window agree on it without a shared constant.
    static const ui::UINT message = ui::RegisterWindowMessage("TAV_GET_TAVMAIN");
    return message;
}

CQXBaseMainFrame* GetBaseMainFrame(CQXView* view) {
    if (view) return view->GetFrame();
    ui::WinApp* app = ui::GetApp();
    ui::Window* main = app ? app->GetMainWnd() : nullptr;
    if (main && main->GetSafeHwnd()) {
        const ui::LRESULT answer = ui::SendMessage(main->GetSafeHwnd(), GetTavMainMessage(), 0, 0);
        // A zero answer means that the window supplied no frame, and the remembered host is used
        // instead.
        if (answer) return ui::UnpackPtr<CQXBaseMainFrame>(answer);
    }
    return g_currentHost;
}

CQXDisk* GetDiskStore() {
    // Created at the first call and kept until the program ends; callers must not delete the
    // pointer.
    static std::unique_ptr<CQXDisk> store = std::make_unique<CQXDisk>();
    return store.get();
}

void SetGlobalStockSource(const StockSourceItem& source) { g_globalSource = source; }
const StockSourceItem& GetGlobalStockSource() { return g_globalSource; }
void SetCurrentCode(const CodeInfo& code) { g_currentCode = code; }

StockUserInfo* FindStockOrCurrent(const CodeInfo* code, int flag) {
    // A given code takes precedence, and a failed search for it does not fall back to the current
    // code.
    if (code) return FindStock(code, flag != 0);
    if (g_currentCode.GetCode().empty()) return nullptr;
    return FindStock(&g_currentCode, flag != 0);
}

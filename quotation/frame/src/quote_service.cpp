#include "frame/quote_service.h"

#include <cstring>
#include <memory>

#include "base/live_objects.h"
#include "chart/base_dc.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "common/comm_manager.h"
#include "common/finance_data.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "common/init_file.h"
#include "common/pinyin_table.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "formula/engine_context.h"
#include "formula/shared_records.h"
#include "formula/sorted_records.h"
#include "frame/answer_router.h"
#include "frame/child_frame.h"
#include "frame/formula_data_host.h"
#include "frame/formula_host_tables.h"
#include "frame/frame_settings_host.h"
#include "frame/index_bar_store.h"
#include "frame/index_strip.h"
#include "frame/quote_sender.h"
#include "qdata/init_packet_worker.h"
#include "qdata/qx_disk.h"
#include "qdata/qx_disk_comm.h"
#include "shell/command_ids.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "shell/status_window.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr uint16_t kInitRequestType = 0x0101;
constexpr uint16_t kBlockBourse = 0x1400;
constexpr uint16_t kFormerNameBourse = 0xF000;
constexpr size_t kInitRequestTail = 16;
constexpr uint32_t kWorkerWaitMs = 5000;

bool g_connectionStarted = false;
bool g_serviceStarted = false;
ui::HWND g_tablesNotifyWindow = 0;

// The local connection writes its handle here; the slot is reached by its live key.
uint32_t g_localHandle = 0;
uint32_t g_localHandleKey = 0;

// Stand-in of the shared context's slot 10 until its owner plugs its table in.
StatementFieldMap g_emptyFieldNames;
void* g_fieldNameTable = &g_emptyFieldNames;

// The market category a server code serves (0: all).
uint16_t CategoryOfServerCode(int32_t serverCode) {
    switch (serverCode) {
        case 258:
            return 0x1000;
        case 263:
            return 0x2000;
        case 264:
            return 0x4000;
        case 265:
            return 0x8000;
        case 266:
            return 0x5000;
        default:
            return 0;
    }
}

// Decodes the queued initialisation answers into the instrument tables (on the workers) and
// tells the main frame when a rebuild is done.
class CodeTableDecoder : public qdata::InitPacketDecoder {
  public:
    int ProcessCodeTablePacket(const qdata::CNI_ReceiveData& record, void*, int) override {
        InitAnswerHooks hooks;
        hooks.trendFileSetUp = [](CQXBourseInfo& bourse) {
            CQXDisk::OpenMarketTrendFile(&bourse, true);
        };
        const int rebuilt = ::ProcessCodeTablePacket(
            reinterpret_cast<const char*>(record.data.data()), record.length, &hooks);
        if (rebuilt > 0 && g_tablesNotifyWindow)
            ui::PostMessage(g_tablesNotifyWindow, shell::kMsgInitTablesBuilt, ui::WPARAM(rebuilt), 0);
        return rebuilt;
    }
};

CodeTableDecoder g_decoder;

void OpenLocalStore(CQXChildFrame* frame) {
    CQXDiskCommunication* disk = GetDiskCommunication();
    if (!disk) return;
    if (!g_localHandleKey) g_localHandleKey = base::RegisterLiveObject(&g_localHandle, kHandleSlotKind);
    tagConnectParam param{};
    // The local connection's answers take the keepers' road: the main frame hands them to the
    // active page frame, so that they still arrive once the first page is closed.
    shell::CMainFrame* main = shell::GetMainFrame();
    param.notifyWindow = uint32_t(main && main->GetSafeHwnd() ? main->GetSafeHwnd() : frame->GetSafeHwnd());
    param.handleSlot = g_localHandleKey;
    if (!disk->Init(&param) || g_localHandle == 0) {
        AppendRunLogLine("本地数据连接无法建立");
        return;
    }
    SetLocalStoreLink(disk, g_localHandle);
    CQXDisk::OpenAllMarketTrendFiles();
    LoadCurrentFinanceFile("");
    LoadExRightsFile("");
    if (CQXDisk* store = CQXDiskCommunication::FindDisk(g_localHandle)) {
        const std::vector<uint8_t> request = BuildInitRequest(0);
        store->AnswerInitRequest(reinterpret_cast<const char*>(request.data()), int(request.size()));
    }
}

void StartFormulaLibrary(CQXChildFrame* frame) {
    const ui::UINT message = shell::SuiteMessageId(shell::SuiteMessage::kGetTavMain);
    frame->SendMessage(message, message, 0);
}

void CreateKeepers() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (!main || !main->GetSafeHwnd()) return;
    // The switches of "通讯设置-市场分类开关" decide which keepers beyond the quote keeper exist.
    GetCommDataManager().CreateServerConnections(
        main->GetSafeHwnd(), shell::SuiteMessageId(shell::SuiteMessage::kCommData), true, true,
        true, true, true, true, true, true, nullptr);
}

}  // namespace

void SetQuoteFieldNameTable(void* table) { g_fieldNameTable = table ? table : &g_emptyFieldNames; }

bool IsQuoteServiceStarted() { return g_serviceStarted; }

std::vector<uint8_t> BuildInitRequest(int32_t serverCode) {
    const uint16_t category = CategoryOfServerCode(serverCode);
    std::vector<MarketInitEntry> entries;
    {
        // The workers may be rebuilding a bourse.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        ForEachBourse([&](CQXBourseInfo& bourse) {
            const uint16_t market = uint16_t(bourse.bourseCode);
            if (market == kBlockBourse || market == kFormerNameBourse) return;
            if (bourse.ValidTypeCount() == 0) return;
            if (category != 0 && (market & 0xF000) != category) return;
            MarketInitEntry entry;
            entry.market = market;
            entry.version = bourse.image.crc;
            entries.push_back(entry);
        });
    }
    const size_t n = entries.size();
    std::vector<uint8_t> request(kRequestHeadSize + n * sizeof(MarketInitEntry) + kInitRequestTail);
    QuoteAnswerHead head{};
    head.type = kInitRequestType;
    head.count = uint16_t(n + 2);
    head.word = uint16_t(n);
    std::memcpy(request.data(), &head, sizeof head);
    if (n) std::memcpy(request.data() + kRequestHeadSize, entries.data(), n * sizeof(MarketInitEntry));
    return request;
}

int SendInitRequest(int32_t serverCode) {
    // The keepers keep still while the tables are being asked for.
    SetCommProbeSwitch(false);
    const std::vector<uint8_t> request = BuildInitRequest(serverCode);
    return SendQuotePacket(request.data(), int(request.size()), 0, kServerQuote);
}

void OnInitAnswer(const CommData& answer, const CommNotifyData& record) {
    if (answer.length < int32_t(kInitAnswerHeadSize) + 1) return;
    const uint16_t type = uint16_t(answer.data[0] | (answer.data[1] << 8));
    if (type != kInitRequestType) return;
    CommNotifyData copy = record;
    copy.data = answer.data;
    copy.total = uint32_t(answer.length);
    if (shell::CMainFrame* main = shell::GetMainFrame()) g_tablesNotifyWindow = main->GetSafeHwnd();
    qdata::QueueInitPacket(std::make_unique<qdata::CNI_ReceiveData>(copy, &g_decoder));
}

void ShowIndexStrip() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (shell::CQXStatusWnd* status = main ? main->StatusWindow() : nullptr; status && status->GetSafeHwnd())
        status->SetIndexStripText(IndexStripText());
}

void OnInitTablesBuilt(int) {
    SendWizardMarketList();
    // The status bar's indexes: the groups take their default indexes from the new tables.
    SendIndexBarRequest();
    ShowIndexStrip();
    // The information page may be asked for again.
    SetCommProbeSwitch(true);
    // Every page asks for its data with the new tables, the page in front last: an answer that
    // carries an older request sequence is dropped, and its answers must be the current ones.
    const std::vector<CQXChildFrame*> frames = CQXChildFrame::AllPageFrames();
    ui::FrameWnd* front = shell::GetActiveChildFrame();
    CQXChildFrame* last = nullptr;
    for (CQXChildFrame* frame : frames) {
        if (static_cast<ui::FrameWnd*>(frame) == front) last = frame;
        else frame->RefreshPage();
    }
    if (last) last->RefreshPage();
}

bool InitQuoteServiceOnce(CQXChildFrame* frame) {
    if (g_serviceStarted || !frame || !frame->GetSafeHwnd()) return false;
    g_serviceStarted = true;
    // The display settings' block operations tell the page frames from now on.
    InstallFrameSettingsHost();
    // a. The instrument tables as the last run left them.
    LoadPinyinTable();
    CreateSpecialBourses();
    ReadInitDataFile("");
    // The blocks and the former names are published as instruments of their own bourses.
    LoadBlockInstruments(false);
    LoadFormerNames(false);
    // b. The local data.
    OpenLocalStore(frame);
    // c. The index strip's groups; the brush and pen that printing contexts select.
    LoadIndexBarStore();
    SetIndexStripListener(&ShowIndexStrip);
    CreatePrintObjects();
    // d. The objects the formula library shares, before the library asks for them.
    ::GetPublicData()->BuildFormulaSharedContext(
        {const_cast<ColumnDictionary*>(&FormulaColumnDictionary()),
         reinterpret_cast<void*>(&AllocSharedObject),
         reinterpret_cast<void*>(&FreeSharedObject), g_fieldNameTable});
    // The client's own compiles look names up in the same tables the library fills (unless
    // tables of a test's own are set).
    CPublicData* data = ::GetPublicData();
    if (GetFunctionTable() == nullptr)
        SetSharedTables(data->formulaTable.get(), data->hostVariableTable.get(),
                        data->functionTable.get());
    // Statement fields named in the client's own formulas resolve by the same names.
    if (GetStatementFieldMap() == nullptr)
        SetStatementFieldMap(static_cast<const StatementFieldMap*>(g_fieldNameTable));
    // Formulas the client evaluates read its tables and its local store.
    InstallFormulaDataHost();
    // The client's own indicator lines take their cells from the same heap functions.
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    SetInitAnswerHandler(&OnInitAnswer);
    SetQuoteServiceReady(true);
    // e. The formula library, then its market list.
    StartFormulaLibrary(frame);
    SendWizardMarketList();
    // f. The keepers, their timers held until the connection is started.
    CreateKeepers();
    return true;
}

void StartConnectionOnce(CQXChildFrame* frame) {
    if (g_connectionStarted || !frame) return;
    g_connectionStarted = true;
    InitQuoteServiceOnce(frame);
    shell::CMainFrame* main = shell::GetMainFrame();
    if (ProcessSiteInfo().autoLogin) {
        GetCommDataManager().SetCheckTimer(true, -1);
    } else if (main && main->GetSafeHwnd()) {
        main->PostMessage(ui::WM_COMMAND, shell::kCmdCommunicationLogin, 0);
    }
}

void StopQuoteService() {
    qdata::WaitForInitThreads(kWorkerWaitMs);
    if (CQXDiskCommunication* disk = GetDiskCommunication(); disk && g_localHandle)
        disk->Disconnect(g_localHandle);
    SetLocalStoreLink(nullptr, 0);
    g_localHandle = 0;
    DeletePrintObjects();
    SetIndexStripListener(nullptr);
    ClearIndexStripValues();
    RemoveFormulaDataHost();
    if (GetFunctionTable() == ::GetPublicData()->functionTable.get())
        SetSharedTables(nullptr, nullptr, nullptr);
    RemoveFrameSettingsHost();
    SetInitAnswerHandler(nullptr);
    SetQuoteServiceReady(false);
    // A later start (a test's) runs again from the beginning.
    g_serviceStarted = false;
    g_connectionStarted = false;
    g_tablesNotifyWindow = 0;
}

/*
 * Sends the main window the formula library's data requests and writes down the answers. Tick
 * polls every 200 ms until the client is on line, then asks for everything in a single tick and
 * finishes. The requests go through Ask, whose SendMessage returns only after the answer is there,
 * so the records passed by pointer can be locals of Tick.
 */
#include "backtest_probe.h"

#include <cstring>
#include <sstream>

#include "probe_report.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/backtest_request.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "frame/child_frame.h"
#include "shell/messages.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5B;
constexpr int kGiveUpTicks = 100;  // 20 s
constexpr ui::WPARAM kRequestInstrument = 19;
constexpr ui::WPARAM kRequestLines = 66;
constexpr ui::WPARAM kRequestPriceUnit = 68;

struct Probe {
    ui::HWND main = 0;
    std::string code;
    std::string report;
    int ticks = 0;
    int onlineTicks = 0;
    bool done = false;
    std::ostringstream lines;
};
Probe g_probe;

// The instrument asked for must be known and a page frame open. The sixth passing check succeeds,
// which gives the start-up about a second more.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    if (!FindStockByCode(g_probe.code.c_str(), 0, kFindByCode, false)) return false;
    if (CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 5;
}

// A trading system of the library's shipped formulas: one with ENTERLONG and EXITLONG lines.
CExpression* FindTradingSystem() {
    CPublicData* data = ::GetPublicData();
    if (!data->formulaTable) return nullptr;
    CExpression* found = nullptr;
    const std::string prefix = GetKindPrefix(4);
    // The walk visits the whole table, so `found` keeps the first match and makes the later calls
    // return at once. The rfind from position 0 is a "starts with" test on the key.
    data->formulaTable->ForEach([&](const std::string& key, CValue* value) {
        if (found || key.rfind(prefix, 0) != 0 || !value) return;
        CExpression* f = value->GetCompiledExpression();
        CMapVariabile* outputs = f ? f->GetLocalTable() : nullptr;
        CValue* line = nullptr;
        // Both lines must be there; `line` only receives the lookup's result and is not used
        // further.
        if (outputs && outputs->Lookup("ENTERLONG", &line) && outputs->Lookup("EXITLONG", &line)) found = f;
    });
    return found;
}

ui::LRESULT Ask(ui::WPARAM code, ui::LPARAM lParam) {
    return ui::SendMessage(g_probe.main, shell::SuiteMessageId(shell::SuiteMessage::kCompileData), code, lParam);
}

void Finish() {
    g_probe.done = true;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    // Finish has already handed over the report, so a late tick must not ask or write again.
    if (g_probe.done) return;
    if (++g_probe.ticks > kGiveUpTicks) {
        g_probe.lines << "gave up\n";
        return Finish();
    }
    if (!Online()) return;
    const StockUserInfo* stock = FindStockByCode(g_probe.code.c_str(), 0, kFindByCode, false);
    // A copy of the key, so the requests point at a record of the probe's own. The stock cannot be
    // null here, as Online has just found it by the same code.
    CodeInfo key = stock->codeInfo;
    const auto* record = ui::UnpackPtr<const StockUserInfo>(Ask(kRequestInstrument, ui::PackPtr(&key)));
    g_probe.lines << "instrument " << (record ? record->GetCode() : std::string("-")) << "\n";
    g_probe.lines << "unit " << Ask(kRequestPriceUnit, ui::LPARAM(key.marketType)) << "\n";
    CExpression* system = FindTradingSystem();
    g_probe.lines << "system " << (system ? system->GetName() : std::string("-")) << "\n";
    if (!system) return Finish();
    BacktestLineBuffers lines;
    lines.Allocate(4000);
    TCaclTemp request;
    request.key = &key;
    request.formula = system;
    request.lineName = "ENTERLONG";
    request.operand1 = "EXITLONG";
    request.beginDate = 19900101;
    request.endDate = 20991231;
    // Tells the answering side how many cells each buffer holds; it must come from the same
    // buffers that `lines` points at.
    request.capacity = lines.capacity;
    request.lines = &lines;
    const ui::LRESULT answer = Ask(kRequestLines, ui::PackPtr(&request));
    g_probe.lines << "answer " << answer << "\n";
    g_probe.lines << "bars " << lines.count[0] << " " << lines.count[1] << "\n";
    int buys = 0, sells = 0;
    for (int i = 0; i < lines.count[0]; ++i) {
        // Each comparison adds 0 or 1. A bar counts as a signal when its cell holds a value other
        // than 0: cells of no value, 0, 1, 1 give 2.
        buys += lines.cells[0][i].value() != FormulaValueCell::kNoValue && lines.cells[0][i].value() != 0;
        sells += lines.cells[1][i].value() != FormulaValueCell::kNoValue && lines.cells[1][i].value() != 0;
    }
    g_probe.lines << "signals " << buys << " " << sells << "\n";
    if (request.bars && lines.count[0] > 0)
        g_probe.lines << "first " << request.bars[0].date << " last " << request.bars[lines.count[0] - 1].date
                      << "\n";
    // A period without local bars.
    request.periodCode = 2;
    // The same request with only the period changed; just the answer is written, and the buffers
    // are not read again.
    g_probe.lines << "minute answer " << Ask(kRequestLines, ui::PackPtr(&request)) << "\n";
    Finish();
}

}  // namespace

void StartBacktestProbe(ui::HWND mainFrame, const std::string& code, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.code = code;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}

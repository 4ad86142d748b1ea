/*
 * Opens the block statistics, a block's chart and the linkage analysis one after the other and
 * writes their contents as tab-separated lines. Tick polls every 200 ms: it waits for data, starts
 * the calculation, waits for values, then for the chart. Both success and giving up lead into
 * Finish, which does the linkage part itself, so that part is tried at every ending. g_probe
 * carries the state between ticks, and its lines reach the report only at the end of Finish.
 */
#include "analysis_probe.h"

#include "list_view_text.h"

#include <fstream>
#include <sstream>

#include "chart/block_files.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "qdata/init_packet_worker.h"
#include "shell/formula_binding.h"
#include "ui/commctrl.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E5B;
constexpr uint16_t kStatisticsKind = 0xB00;
constexpr uint16_t kLinkageKind = 0xC00;
constexpr int kStatisticsList = 1104;
constexpr int kRunButton = 7036;
constexpr int kChartMembers = 7040;
// Counts over the whole run, as no step sets the ticks back to 0.
constexpr int kGiveUpTicks = 150;  // 30 s
constexpr const char* kBlockName = "贵金属";

enum class Step { kWaitOnline, kWaitValues, kWaitChart, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    ui::HWND statistics = 0;
    std::ostringstream lines;
};
Probe g_probe;

// Passes only at the sixth check that finds a connection, instruments and a page frame, about a
// second after the first such check. This leaves the start-up some time to settle.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    return ++g_probe.onlineTicks > 5;
}

// The caption must match to the last character, so the trailing blank in the statistics window's
// caption is part of the search.
ui::HWND TopLevel(const std::string& caption) {
    for (ui::HWND w : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(w) && ui::GetWindowText(w) == caption) return w;
    return 0;
}


// A list has no column count of its own to ask for, so its header control is asked; without a
// header the answer is 0 and rows come out with no cells.
int Columns(ui::HWND list) {
    const ui::HWND header = ui::HWND(ui::SendMessage(list, ui::LVM_GETHEADER, 0, 0));
    return header ? int(ui::SendMessage(header, ui::HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void WriteRows(const char* kind, ui::HWND list) {
    const int columns = Columns(list);
    g_probe.lines << kind << "-columns " << columns << '\n';
    for (int row = 0; row < ListViewRows(list); ++row) {
        g_probe.lines << kind;
        for (int c = 0; c < columns; ++c) g_probe.lines << '\t' << ListViewText(list, row, c);
        g_probe.lines << '\n';
    }
}

void Picture(ui::HWND window, const char* suffix) {
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(window), g_probe.report + suffix);
}

// The block must exist before members can be added. A code that is not found is left out, so
// "members 2" in the report means that one of the three was missing.
void MakeBlock() {
    CPublicData* data = GetPublicData();
    if (data == nullptr) return;
    std::vector<const StockUserInfo*> members;
    {
        // Held for the lookups only and released before the block is edited.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        for (const char* code : {"AU9999", "AU9995", "AG9999"})
            if (StockUserInfo* s = FindStockByCode(code, 0, kFindByCode, false)) members.push_back(s);
    }
    data->EditBlock(kBlockName, BlockEdit::kCreate, {}, kUserBlockSection, false);
    data->EditBlock(kBlockName, BlockEdit::kAddList, members, "", false);
    g_probe.lines << "members " << members.size() << '\n';
}

void Finish() {
    g_probe.step = Step::kDone;
    // Stopped first, because Picture pumps messages below and a tick could otherwise come in the
    // middle of the ending.
    ui::KillTimer(g_probe.main, kProbeTimer);
    OpenExpressParam linkage(kLinkageKind);
    shell::CallOpenExpress(ui::SW_SHOW, &linkage);
    // Looked for directly after the call, so this relies on the call returning with the window
    // already open.
    if (const ui::HWND window = TopLevel("联动分析")) {
        WriteRows("linkage", ui::GetDlgItem(window, kStatisticsList));
        Picture(window, ".linkage.png");
        ui::SendMessage(window, ui::WM_COMMAND, ui::IDCANCEL, 0);
    } else {
        g_probe.lines << "no linkage window\n";
    }
    g_probe.lines << "done\n";
    std::ofstream(g_probe.report, std::ios::binary) << g_probe.lines.str();
    // Posted rather than sent: the report is already written and closed, and this handler returns
    // before the main window starts to close.
    ui::PostMessage(g_probe.main, ui::WM_CLOSE, 0, 0);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks) {
        g_probe.lines << "gave up\n";
        return Finish();
    }
    switch (g_probe.step) {
        case Step::kWaitOnline: {
            if (!Online()) return;
            MakeBlock();
            OpenExpressParam param(kStatisticsKind);
            shell::CallOpenExpress(ui::SW_SHOW, &param);
            g_probe.statistics = TopLevel("板块分析 ");
            g_probe.lines << "statistics " << (g_probe.statistics != 0 ? 1 : 0) << '\n';
            if (g_probe.statistics == 0) return Finish();
            ui::SendMessage(g_probe.statistics, ui::WM_COMMAND, kRunButton, 0);
            g_probe.step = Step::kWaitValues;
            return;
        }
        case Step::kWaitValues: {
            const ui::HWND list = ui::GetDlgItem(g_probe.statistics, kStatisticsList);
            int row = -1;
            for (int r = 0; r < ListViewRows(list); ++r)
                if (ListViewText(list, r, 0) == kBlockName) row = r;
            // The values are there and the window takes commands again.
            if (row < 0 || ListViewText(list, row, 2).empty()) return;
            // The block's row with text in column 2 shows that values have arrived; the enabled
            // run button shows that the calculation has let go of the window.
            if (!ui::IsWindowEnabled(ui::GetDlgItem(g_probe.statistics, kRunButton))) return;
            WriteRows("statistics", list);
            Picture(g_probe.statistics, ".statistics.png");
            // A double click on the block's first column cell opens its chart.
            ui::Rect cell;
            // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column in top and
            // the wanted part in left. Both are overwritten by the answer. With left 100 and right
            // 160, for example, the double click lands at x 130.
            cell.top = 2;  // the column
            cell.left = ui::LVIR_BOUNDS;
            ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, ui::WPARAM(row), ui::PackPtr(&cell));
            ui::test::DoubleClick(list, ui::Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
            g_probe.step = Step::kWaitChart;
            return;
        }
        case Step::kWaitChart: {
            // The chart window is recognised by its caption, which is the block's name alone.
            const ui::HWND chart = TopLevel(kBlockName);
            if (chart == 0) return;
            const ui::HWND members = ui::GetDlgItem(chart, kChartMembers);
            const int count = int(ui::SendMessage(members, ui::LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[256] = {};
                ui::SendMessage(members, ui::LB_GETTEXT, ui::WPARAM(i), ui::PackPtr(text));
                g_probe.lines << "chart\t" << text << '\n';
            }
            Picture(chart, ".chart.png");
            return Finish();
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartAnalysisProbe(ui::HWND mainFrame, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}

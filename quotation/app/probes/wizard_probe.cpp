/*
 * Types a text into the keyboard wizard of a running main frame, takes its choice with Enter and
 * reports what the page shows afterwards. A 200 ms timer drives the steps: once instruments and a
 * page frame are there, the formula library's state is noted and the text typed; then the wizard's
 * line and rows are polled, noted and pictured; about a second after Enter the page's instrument
 * is read. The steps share their state and report lines through one global.
 */
#include "wizard_probe.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "probe_report.h"
#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula_manager/host_channel.h"
#include "frame/child_frame.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

constexpr std::uintptr_t kProbeTimer = 0x7E58;
constexpr int kWizardList = 101;
constexpr int kWizardEdit = 102;
constexpr int kFormulaKinds[] = {1, 2, 4, 8};
// Compared with a count that restarts only when Enter is pressed, so coming on line, typing and
// the filling of the rows share one budget.
constexpr int kGiveUpTicks = 100;  // 20 s

enum class Step { kWaitOnline, kWaitRows, kWaitChoice, kDone };

struct Probe {
    ui::HWND main = 0;
    std::string text;
    std::string report;
    Step step = Step::kWaitOnline;
    int ticks = 0;
    int onlineTicks = 0;
    ui::HWND wizard = 0;
    std::ostringstream lines;
};
Probe g_probe;

// Counts the checks that pass, not consecutive ones: onlineTicks is never reset, and the eleventh
// passing check is the first to answer true.
bool Online() {
    CommConnection* quote = GetCommDataManager().GetConnection(kServerQuote);
    if (!quote || !quote->HasHandle() || !quote->IsConnected()) return false;
    int instruments = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) { instruments += bourse.GetStockCount(); });
    if (instruments == 0 || CQXChildFrame::AllPageFrames().empty()) return false;
    // The pages ask again once the rebuilt tables are announced, which also hands the wizard its
    // market list: two seconds after the tables are there both have happened.
    return ++g_probe.onlineTicks > 10;
}

std::vector<std::string> WizardRows() {
    std::vector<std::string> rows;
    const ui::HWND list = ui::GetDlgItem(g_probe.wizard, kWizardList);
    // A missing list gives 0, and a negative error value also leaves the loop unentered, so both
    // read as no rows.
    const int count = list ? int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        char row[256] = {};
        ui::SendMessage(list, ui::LB_GETTEXT, ui::WPARAM(i), ui::PackPtr(row));
        rows.emplace_back(row);
    }
    return rows;
}

std::string EditText() {
    const ui::HWND edit = ui::GetDlgItem(g_probe.wizard, kWizardEdit);
    return edit ? ui::Window::FromHandle(edit)->GetWindowText() : std::string();
}

// The library's side of the start: the binding, the handshake's tables and the formula trees.
void WriteLibraryState() {
    shell::CApiCompile* binding = shell::GetApiCompile();
    g_probe.lines << "bound " << (binding && binding->IsBound() ? 1 : 0) << "\n";
    CPublicData* data = ::GetPublicData();
    g_probe.lines << "slots " << data->sharedContext.size() << "\n";
    CValue* value = nullptr;
    // The library registers its built-in functions into the host's table when it took the
    // handshake's answer.
    g_probe.lines << "functions "
                  << (data->functionTable && data->functionTable->Lookup("MA", &value) ? 1 : 0)
                  << "\n";
    for (int kind : kFormulaKinds) {
        int count = 0;
        const std::string prefix = GetKindPrefix(kind);
        if (data->formulaTable)
            data->formulaTable->ForEach([&](const std::string& key, CValue*) {
                // rfind with position 0 can match only at the start of the key, so this is a
                // starts-with test; without a formula table each kind reports 0.
                if (key.rfind(prefix, 0) == 0) ++count;
            });
        g_probe.lines << "formulas " << kind << " " << count << "\n";
    }
    g_probe.lines << "MACD " << (binding && binding->QXFindExpression("MACD") ? 1 : 0) << "\n";
}

// The main frame's client area with the wizard drawn where it shows.
void SavePicture() {
    ui::test::Image picture = ui::test::RenderWindow(g_probe.main);
    const ui::test::Image wizard = ui::test::RenderWindow(g_probe.wizard);
    ui::Point origin{0, 0};
    ui::Point at{0, 0};
    // Both client origins are mapped to screen coordinates, and their difference places the wizard
    // in the frame's picture: with the frame at (100, 80) and the wizard at (700, 500), the
    // wizard's pixel (0, 0) lands at (600, 420).
    ui::ClientToScreen(g_probe.main, &origin);
    ui::ClientToScreen(g_probe.wizard, &at);
    for (int y = 0; y < wizard.height; ++y)
        for (int x = 0; x < wizard.width; ++x) {
            const int px = at.x - origin.x + x, py = at.y - origin.y + y;
            // The wizard may reach beyond the frame's client area; those pixels are dropped, as
            // the index would otherwise leave the picture or wrap into a neighbouring row.
            if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
                picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] = wizard.Pixel(x, y);
        }
    ui::test::SavePng(picture, g_probe.report + ".png");
}

void Finish() {
    // With kDone set first, a tick that still arrives neither gives up again nor takes a step.
    g_probe.step = Step::kDone;
    probe::Finish(g_probe.main, kProbeTimer, g_probe.report, g_probe.lines);
}

void Tick(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    if (++g_probe.ticks > kGiveUpTicks && g_probe.step != Step::kDone) {
        g_probe.lines << "gave up at step " << int(g_probe.step) << " with the line '" << EditText()
                      << "' and " << WizardRows().size() << " rows\n";
        Finish();
        return;
    }
    switch (g_probe.step) {
        case Step::kWaitOnline: {
            if (!Online()) return;
            CQXChildFrame* page = CQXChildFrame::AllPageFrames().front();
            WriteLibraryState();
            // The pinyin field is a fixed array; strnlen stops at its size, so a field filled to
            // the end without a terminator is still read within bounds.
            if (const StockUserInfo* sample = FindStockByCode("AUTD", 0, kFindByCode, false))
                g_probe.lines << "sample " << sample->GetCode() << " "
                              << std::string(sample->pinyin, strnlen(sample->pinyin, sizeof sample->pinyin)) << "\n";
            ui::test::PumpUntilIdle(300);
            // Typed as a user types: the first key reaches the page, the rest the wizard's line.
            // The first character reaches the page frame as a quote table hands it on; the rest
            // is typed into the wizard's line, which has the focus then.
            ui::SetFocus(page->GetSafeHwnd());
            // For the text "agtd" the page gets 'a' and the wizard's line "gtd". An empty text
            // sends nothing, as substr(1) needs a first character. The uint8_t cast keeps a byte
            // above 127 from becoming a huge WPARAM by sign extension.
            if (!g_probe.text.empty()) {
                ui::SendMessage(page->GetSafeHwnd(), ui::WM_CHAR, ui::WPARAM(uint8_t(g_probe.text[0])), 0);
                ui::test::PumpUntilIdle(200);
                ui::test::TypeText(g_probe.text.substr(1));
            }
            OpenExpressParam query(shell::kExpressShowWizard);
            // The result is taken as the wizard's window handle, through which WizardRows,
            // EditText and SavePicture work; a zero ends the run here.
            g_probe.wizard = ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &query));
            g_probe.lines << "wizard " << (g_probe.wizard ? 1 : 0) << "\n";
            if (!g_probe.wizard) return Finish();
            g_probe.step = Step::kWaitRows;
            return;
        }
        case Step::kWaitRows: {
            // The whole text must stand in the line, in upper case ("agtd" is awaited as "AGTD"),
            // because rows alone could still belong to a shorter, half-typed text.
            if (EditText() != base::ToUpperText(g_probe.text) || WizardRows().empty()) return;
            ui::test::PumpUntilIdle(300);
            g_probe.lines << "typed " << EditText() << "\n";
            for (const std::string& row : WizardRows()) g_probe.lines << "row " << row << "\n";
            SavePicture();
            ui::test::KeyPress(ui::VK_RETURN);
            g_probe.step = Step::kWaitChoice;
            g_probe.ticks = 0;
            return;
        }
        case Step::kWaitChoice: {
            CQXChildFrame* page = CQXChildFrame::AllPageFrames().front();
            const StockUserInfo* current = page->GetCurrentStock();
            // The count went to 0 with Enter, so ticks 1 to 4 return here and the fifth reads the
            // page.
            if (g_probe.ticks < 5) return;  // a second for the choice to arrive
            g_probe.lines << "current " << (current ? current->GetCode() : std::string()) << "\n";
            if (shell::CMainFrame* frame = shell::GetMainFrame())
                g_probe.lines << "tab " << frame->PageTabBar().PageText(0) << "\n";
            g_probe.lines << "wizard shown " << (ui::IsWindowVisible(g_probe.wizard) ? 1 : 0) << "\n";
            Finish();
            return;
        }
        case Step::kDone:
            return;
    }
}

}  // namespace

void StartWizardProbe(ui::HWND mainFrame, const std::string& text, const std::string& report) {
    g_probe.main = mainFrame;
    g_probe.text = text;
    g_probe.report = report;
    ui::SetTimer(mainFrame, kProbeTimer, 200, &Tick);
}

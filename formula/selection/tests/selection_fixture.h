// The selection dialogs over a host window that serves their runs with the client's real batch
// calculation: the local store and formulas of the calculation tests, and the library's
// messages registered.
#pragma once

#include <set>

#include "calc_jobs_fixture.h"
#include "formula/select_calc_copy.h"
#include "common/app_directory.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/test_driver.h"

namespace selection_test {

// Serves "Compile Data" 29875 and 9 with the jobs; records what else the dialogs send.
class SelectionHost : public ui::Window {
  public:
    qdata::FormulaCalcJobs jobs;
    // Not owned. The fixture must set it before a run starts, because Start and StartBatch hand it
    // to the jobs.
    CMapVariabile* formulas = nullptr;
    std::vector<ui::WPARAM> requests;
    std::vector<std::string> shown;  // texts of "Compile Drag Data" 0x1005
    std::vector<ui::LPARAM> columnsShown;
    // The indicator selection's request as the host keeps it, and the instruments its run hit.
    std::unique_ptr<OwnedSelectCalcParam> kept;
    // Filled from the progress messages of a run; the records belong to the store.
    std::vector<StockUserInfo*> indicatorHits;
    bool indicatorDone = false;
    // 48: run the intelligent batch (false: answer 0 as a host without the batch does).
    bool serveBatch = true;
    // Points into the sender's memory and may dangle once the dialog changes its list. Later
    // checks should use the count, which is taken while the message is handled.
    std::vector<StockUserInfo*>* resultsShown = nullptr;
    size_t resultsShownCount = 0;

    // The message numbers are found at run time through GetHostMessages, so they are compared one
    // by one; a switch would need constants.
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        const HostMessages& messages = GetHostMessages();
        if (m == messages.compileData) {
            // Recorded before it is served, so requests that are refused or answered with 0 also
            // show up.
            requests.push_back(w);
            if (w == kRequestConditionRun) return Start(ui::UnpackPtr<SelectCalcParam>(l));
            if (w == kRequestInstrument) return Instrument(ui::UnpackPtr<const CodeInfo>(l));
            if (w == kRequestIndicatorRun) return StartIndicator(ui::UnpackPtr<SelectCalcParam>(l));
            // With serveBatch off this falls through to the final return 0.
            if (w == 48 && serveBatch) return StartBatch(ui::UnpackPtr<SelectCalcParam>(l));
            if (w == 21) {
                resultsShown = ui::UnpackPtr<std::vector<StockUserInfo*>>(l);
                resultsShownCount = resultsShown ? resultsShown->size() : 0;
            }
            // A condition run reports to its dialog's window, an indicator run to this one.
            // Progress without a hit carries no result or instrument, hence the chain of checks.
            if (w == kCalcReplyProgress && kept) {
                if (const auto* p = ui::UnpackPtr<FormulaCalcProgress>(l); p && p->result && p->result->instrument)
                    indicatorHits.push_back(p->result->instrument);
            }
            if (w == kCalcReplyDone && kept) indicatorDone = true;  // the indicator run reports here
            if (w == kRequestStopCalculation) jobs.Stop();
            return 0;
        }
        if (m == messages.compileDragData && w == 0x1005) {
            // The text is copied during the send, as the data behind lParam belongs to the sender.
            shown.push_back(ui::UnpackPtr<WizardResultData>(l)->text);
            return 0;
        }
        if (m == messages.getMain && w == messages.getMain + 4) {
            columnsShown.push_back(l);
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }

  private:
    // As the client: an unknown key gets its default (first) instrument.
    ui::LRESULT Instrument(const CodeInfo* key) {
        std::vector<StockUserInfo*> all;
        CollectStocks(&all, 0);
        if (!key || all.empty()) return 0;
        // Market and code must both match. The fallback below means that a non-zero answer doesn't
        // prove that the key was known, so callers have to compare.
        for (StockUserInfo* s : all)
            if (s->codeInfo.marketType == key->marketType && s->GetCode() == key->GetCode()) return ui::PackPtr(s);
        return ui::PackPtr(all.front());
    }
    // The sender closes as soon as the send returns: the run works on the host's own copy and
    // reports to the host.
    ui::LRESULT StartIndicator(SelectCalcParam* job) {
        if (!job) return 0;
        // An earlier run may still be working on the copy in kept. It has to be stopped and idle
        // before the assignment below destroys that copy.
        jobs.Stop();
        jobs.WaitIdle(10000);
        kept = std::make_unique<OwnedSelectCalcParam>(*job);
        // The reply window is changed to this one, which is how progress and the end reach
        // WindowProc after the dialog has closed.
        kept->get()->replyWindow = GetSafeHwnd();
        return Start(kept->get());
    }
    ui::LRESULT StartBatch(SelectCalcParam* sent) {
        if (!sent) return 0;
        jobs.Stop();
        jobs.WaitIdle(10000);
        // Copied as for the indicator run, but replyWindow is left alone: the dialog stays open
        // and receives the replies itself.
        kept = std::make_unique<OwnedSelectCalcParam>(*sent);
        SelectCalcParam* job = kept->get();
        std::vector<StockUserInfo*> all;
        CollectStocks(&all, 0);
        // The batch ignores ranges and runs over the whole store.
        jobs.SetInstruments(all);
        // Window and message are captured by value, so the callback doesn't need the job to find
        // its receiver.
        const ui::HWND reply = job->replyWindow;
        const ui::UINT message = GetHostMessages().compileData;
        return jobs.Start(job,
                          [reply, message](int code, intptr_t lParam) -> intptr_t {
                              return ui::SendMessage(reply, message, ui::WPARAM(code), ui::LPARAM(lParam));
                          },
                          formulas) == 1;
    }
    // The job is used as it is, so it must live until the run has ended: the condition dialog
    // keeps its own, and StartIndicator passes the copy in kept. Without ranges the answer is 0
    // and nothing starts.
    ui::LRESULT Start(SelectCalcParam* job) {
        if (!job || !job->ranges) return 0;
        std::vector<StockUserInfo*> all, chosen;
        CollectStocks(&all, 0);
        // Instruments are taken range by range. Two ranges with the same kind would add the same
        // instruments twice; a kind that no instrument has adds none.
        for (const StockArea& area : *job->ranges)
            for (StockUserInfo* s : all)
                if (s->codeInfo.marketType == uint16_t(area.kind)) chosen.push_back(s);
        jobs.SetInstruments(chosen);
        const ui::HWND reply = job->replyWindow;
        const ui::UINT message = GetHostMessages().compileData;
        // The answer is 1 if the jobs accepted the run and 0 otherwise.
        return jobs.Start(job,
                          [reply, message](int code, intptr_t lParam) -> intptr_t {
                              return ui::SendMessage(reply, message, ui::WPARAM(code), ui::LPARAM(lParam));
                          },
                          formulas) == 1;
    }
};

// Joins the calculation fixture, which supplies the store and formulas_, with a host window and
// scripted message boxes. Derived fixtures destroy their dialog first and then call TearDown here.
class SelectionTest : public calc_test::CalcJobsTest {
  protected:
    void SetUp() override {
        CalcJobsTest::SetUp();
        RegisterLibraryMessages();
        // Set before any dialog exists, because a run can start as soon as one is open.
        host_.formulas = &formulas_;
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 900, 600, 0, 0));
        SetHostWindow(host_.GetSafeHwnd());
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            // The low four bits of the type hold the button set; icon flags lie above them and are
            // masked off. Yes/no questions get answer_, other boxes IDOK.
            return (call.type & 0xF) == ui::MB_YESNO ? answer_ : ui::IDOK;
        });
        CreateDirectoryPath(GetAppSubDirectory(kSubDirSetting), true);
    }
    void TearDown() override {
        // The run is stopped and idle before the host window and the base fixture's formulas go,
        // since a running job uses both.
        host_.jobs.Stop();
        host_.jobs.WaitIdle(10000);
        ui::test::SetMessageBoxHook(nullptr);
        SetHostWindow(0);
        host_.DestroyWindow();
        ui::test::PumpUntilIdle(200);
        CalcJobsTest::TearDown();
    }
    // The formula value of the table.
    CExpValue* Formula(const std::string& name, int kind) {
        CValue* value = nullptr;
        formulas_.LookupFormula(name, kind, &value);
        // value stays null if the lookup finds nothing, and the cast turns null or a value of
        // another class into null, so callers have one case to check.
        return dynamic_cast<CExpValue*>(value);
    }
    static void Picture(ui::HWND window, const std::string& name) {
        ui::test::PumpUntilIdle(200);
        const ui::test::Image image = ui::test::RenderWindow(window);
        // A window that failed to draw has very few distinct colours; more than four is taken as
        // proof of real content. The picture is saved either way, as both checks are non-fatal.
        std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 4u) << name << " is blank";
        EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_SELECTION_PICTURE_DIR "/") + name + ".png"));
    }

    SelectionHost host_;
    std::vector<std::string> boxes_;
    // A test can change this before a question comes up to take the other branch.
    int answer_ = ui::IDYES;
};

}  // namespace selection_test

// The program-wide windows the page frame drives through the dialogs' factory: the calculation
// progress window of the jobs ("Compile Data" 4, 5, 72), the alarm list window and its settings
// (40-43), the prompt window and the index strip's settings command; without the dialogs every
// code answers as if there were no window.
#include "frame/frame_windows.h"

#include <gtest/gtest.h>

#include "formula/select_calc_param.h"

#include <algorithm>

#include <chrono>
#include <cstring>
#include <thread>

#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "frame/quote_sender.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "qdata/data_jobs.h"
#include "quote_server/quote_server.h"
#include "shell/boss_key.h"
#include "shell/process_values.h"
#include "shell/status_window.h"
#include "ui/test_driver.h"

namespace {

// The record shared by the doubles of this file. They write through a pointer to the fixture's
// copy, so it has to outlive the windows and the factory, and TearDown closes both first.
struct Seen {
    std::vector<std::string> texts;
    std::vector<float> positions;
    int cancels = 0;
    int progressGone = 0;
    std::vector<ui::WPARAM> alarmCodes;
    int alarmAnswers = 0;
    int sheets = 0;
    ui::Window* sheetParent = nullptr;
    std::vector<std::string> promptTexts;
    int indexBarDialogs = 0;
    ui::Window* indexBarParent = nullptr;
};

class ProgressDouble : public ProgressWindow {
  public:
    explicit ProgressDouble(Seen* seen) : seen_(seen) {}
    // The frame owns the window through a unique_ptr, so the destructor is the sign that a slot
    // was really closed.
    ~ProgressDouble() override { ++seen_->progressGone; }
    void SetText(const std::string& text) override { seen_->texts.push_back(text); }
    void SetPos(float fraction) override { seen_->positions.push_back(fraction); }
    void CancelWithoutQuestion() override { ++seen_->cancels; }

  private:
    Seen* seen_;
};

// The alarm list window: running while started, its instruments AU9999 and an unknown code.
class AlarmWindowDouble : public ui::Window {
  public:
    // The slot is the caller's own pointer to this window; the double keeps its address in order
    // to clear it when the window goes.
    AlarmWindowDouble(Seen* seen, ui::Window** slot) : seen_(seen), slot_(slot) {}
    bool running = false;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileData)) {
            // Every code is noted, queries included, so a test that expects one particular code
            // counts it instead of comparing the whole list.
            seen_->alarmCodes.push_back(w);
            if (w == kAlarmStart) running = true;
            if (w == kAlarmStop) running = false;
            if (w == kAlarmIsRunning) return running ? 1 : 0;
            if (w == kAlarmInstruments) {
                // Static, because the list filled below holds pointers that are read after this
                // call has returned.
                static const CodeInfo gold(0x6101, "AU9999"), unknown(0x6101, "ZZ0000");
                // The value is the asker's own vector. Both instruments go in, and it is for the
                // asker to drop the one that is not in the code tables.
                ui::UnpackPtr<std::vector<const CodeInfo*>>(l)->assign({&gold, &unknown});
            }
            return 0;
        }
        if (m == shell::SuiteMessageId(shell::SuiteMessage::kCommData)) ++seen_->alarmAnswers;
        return ui::Window::WindowProc(m, w, l);
    }
    // The last message of the window. The slot is cleared first so that nobody finds a dead window
    // there, and delete must stay last since the object came from new and no member may be used
    // after it.
    void PostNcDestroy() override {
        *slot_ = nullptr;
        delete this;
    }

  private:
    Seen* seen_;
    ui::Window** slot_;
};

class PromptDouble : public PromptWindow {
  public:
    PromptDouble(Seen* seen, const std::string& text) : seen_(seen) {
        // The first text arrives through the constructor and later ones through SetPromptText;
        // both go into one list, so the test sees them in order.
        seen_->promptTexts.push_back(text);
        // Made without the visible style, so it stays hidden until the prompt code shows it.
        window_.CreateEx(0, nullptr, text.c_str(), ui::WS_POPUP, 0, 0, 160, 60, 0, 0);
    }
    ~PromptDouble() override {
        // The window may have been destroyed already, in which case there is nothing left to do.
        if (window_.IsWindow()) window_.DestroyWindow();
    }
    ui::Window* GetWindow() override { return &window_; }
    void SetPromptText(const std::string& text) override { seen_->promptTexts.push_back(text); }

  private:
    Seen* seen_;
    ui::Window window_;
};

class DialogsDouble : public FrameWindowFactory {
  public:
    explicit DialogsDouble(Seen* seen) : seen_(seen) {}
    bool popUp = false;
    std::unique_ptr<ProgressWindow> MakeProgressWindow(ProgressSlot, int, ui::Window*) override {
        return std::make_unique<ProgressDouble>(seen_);
    }
    ui::Window* MakeAlarmListWindow(ui::Window* parent, ui::Window** slot) override {
        auto* window = new AlarmWindowDouble(seen_, slot);
        window->CreateEx(0, nullptr, "预警", ui::WS_POPUP, 0, 0, 200, 120, parent->GetSafeHwnd(), 0);
        return window;
    }
    int RunAlarmSettingsSheet(ui::Window* parent, ui::Window*) override {
        ++seen_->sheets;
        seen_->sheetParent = parent;
        return 1;
    }
    bool AlarmPopsUpOnTrigger() override { return popUp; }
    std::unique_ptr<PromptWindow> MakePromptWindow(const std::string& text) override {
        return std::make_unique<PromptDouble>(seen_, text);
    }
    // Cancel unless a test says otherwise, so that a test for OK has to ask for it.
    int settingsResult = ui::IDCANCEL;
    std::vector<int> settingsPages;
    int RunSystemSettingsSheet(ui::Window*, int firstPage) override {
        settingsPages.push_back(firstPage);
        return settingsResult;
    }
    int RunIndexBarDialog(ui::Window* parent) override {
        ++seen_->indexBarDialogs;
        seen_->indexBarParent = parent;
        return 1;
    }

  private:
    Seen* seen_;
};

using frametest::RecordingRoutes;

// Low byte first: the bytes FE 8F read as 0x8FFE, whatever the byte order of the machine.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

class FrameWindows : public frametest::PageFrameWindow {
  protected:
    void TearDown() override {
        // Prompt, progress and alarm windows close while the factory and seen still exist, because
        // their doubles write into seen. Destroying the alarm window also clears its slot, so the
        // next test starts without one.
        DestroyPromptWindow();
        for (ProgressSlot s : {ProgressSlot::kConnection, ProgressSlot::kDownload, ProgressSlot::kCalculation})
            CloseProgressWindow(s);
        if (ui::Window* alarm = GetAlarmWindow()) alarm->DestroyWindow();
        SetFrameWindowFactory(nullptr);
        PageFrameWindow::TearDown();
    }
    void UseDialogs() {
        auto dialogs = std::make_unique<DialogsDouble>(&seen);
        // The factory owns the double from the next line on. This pointer is for changing its
        // answers and is good only until the factory is replaced.
        dialogs_ = dialogs.get();
        SetFrameWindowFactory(std::move(dialogs));
    }
    ui::LRESULT Ask(ui::WPARAM code, ui::LPARAM lParam) {
        return Send(shell::SuiteMessage::kCompileData, code, lParam);
    }
    Seen seen;
    DialogsDouble* dialogs_ = nullptr;
};

TEST_F(FrameWindows, WithoutTheDialogsTheCodesFindNoWindowAndDoNothing) {
    FormulaCalcProgress progress;
    progress.total = 10;
    progress.index = 2;
    for (ui::WPARAM code : {4u, 5u, 40u, 41u, 42u, 43u, 72u})
        EXPECT_EQ(Ask(code, code == 4u ? ui::PackPtr(&progress) : 1), 0) << code;
    EXPECT_EQ(OpenProgressWindow(ProgressSlot::kCalculation, 3, page_.get(), "进行中..."), nullptr);
    EXPECT_EQ(GetAlarmWindow(), nullptr);
    ShowPromptText("请稍候");
    EXPECT_EQ(GetPromptWindow(), nullptr);
    EXPECT_FALSE(main_->StatusWindow()->IsAlertBlinking());
}

TEST_F(FrameWindows, AJobsProgressFillsTheCalculationWindowWhichCancelsAndCloses) {
    UseDialogs();
    // The job reports the instrument it finished: the second of eight.
    FormulaCalcProgress progress;
    progress.total = 8;
    progress.index = 1;
    EXPECT_EQ(Ask(4, ui::PackPtr(&progress)), 0) << "no window yet: nothing shown";
    EXPECT_EQ(Ask(72, 0), 0);
    ASSERT_NE(OpenProgressWindow(ProgressSlot::kCalculation, 3, page_.get(), "进行中..."), nullptr);
    // A null record is ignored, as the texts checked below hold just the opening text and one
    // count.
    EXPECT_EQ(Ask(4, 0), 0);
    EXPECT_EQ(Ask(4, ui::PackPtr(&progress)), 0);
    // The index counts from 0, so index 1 of 8 reads as 2 / 8 and sets the bar to 2 / 8 = 0.25.
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"进行中...", "进行中: 2 / 8"}));
    ASSERT_EQ(seen.positions.size(), 1u);
    EXPECT_FLOAT_EQ(seen.positions[0], 0.25f);
    // Another slot's window is not the jobs'.
    CloseProgressWindow(ProgressSlot::kCalculation);
    ASSERT_NE(OpenProgressWindow(ProgressSlot::kDownload, 4, page_.get(), "下载"), nullptr);
    // Code 72 looks at the calculation slot alone: an open download window is neither cancelled
    // nor reported, and the answer is 0.
    EXPECT_EQ(Ask(72, 0), 0);
    ASSERT_NE(OpenProgressWindow(ProgressSlot::kCalculation, 3, page_.get(), "进行中..."), nullptr);
    EXPECT_EQ(Ask(72, 0), 1);
    EXPECT_EQ(seen.cancels, 1);
    // The count is taken here because the window closed earlier in this test has already raised
    // it.
    const int gone = seen.progressGone;
    EXPECT_EQ(Ask(5, 0), 0);
    EXPECT_EQ(seen.progressGone, gone + 1);
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    EXPECT_NE(GetProgressWindow(ProgressSlot::kDownload), nullptr);
}

TEST_F(FrameWindows, TheAlarmWindowIsMadeOnceStartsStopsShowsAndGetsAnswersWhileRunning) {
    UseDialogs();
    // One code makes the window, starts the alarm and sets the status window blinking. The list of
    // codes below holds the start and nothing else.
    EXPECT_EQ(Ask(40, 1), 0);
    ui::Window* alarm = GetAlarmWindow();
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(seen.alarmCodes, std::vector<ui::WPARAM>{kAlarmStart});
    EXPECT_TRUE(main_->StatusWindow()->IsAlertBlinking());

    PassAnswerToAlarmWindow(0);
    EXPECT_EQ(seen.alarmAnswers, 1);
    EXPECT_EQ(Ask(40, 0), 0);
    EXPECT_EQ(GetAlarmWindow(), alarm) << "made once";
    // The window still exists but answers that it is not running, so the answer is not handed on
    // and the count stays at 1.
    PassAnswerToAlarmWindow(0);
    EXPECT_EQ(seen.alarmAnswers, 1) << "a stopped alarm gets no answers";

    // With 0 the window is shown only when the dialogs say that a trigger pops it up; the same
    // call is repeated below with that setting on.
    EXPECT_EQ(Ask(41, 0), 0);
    EXPECT_FALSE(alarm->IsWindowVisible());
    dialogs_->popUp = true;
    EXPECT_EQ(Ask(41, 0), 0);
    EXPECT_TRUE(alarm->IsWindowVisible());

    EXPECT_EQ(Ask(42, 0), 0);
    EXPECT_EQ(seen.sheets, 1);
    EXPECT_EQ(seen.sheetParent, page_.get());

    // Once its window has gone the next alarm code makes a new one.
    alarm->DestroyWindow();
    Pump();
    EXPECT_EQ(GetAlarmWindow(), nullptr);
    EXPECT_EQ(Ask(41, 1), 0);
    ASSERT_NE(GetAlarmWindow(), nullptr);
    EXPECT_TRUE(GetAlarmWindow()->IsWindowVisible());
}

// The menu's items: the switch starts a stopped alarm and stops a running one (ticked while it
// runs), the list shows the window, the settings run the sheet over the frame.
TEST_F(FrameWindows, TheAlarmMenuItemsSwitchShowAndSetTheAlarm) {
    UseDialogs();
    // Asks the page for the state of the switch item as a menu about to open would, and gives back
    // its tick.
    auto tick = [&] {
        ui::CmdUI state;
        state.m_nID = 29812;
        state.DoUpdate(page_.get(), true);
        return state.m_check;
    };
    EXPECT_EQ(tick(), 0);
    // Sent to the main frame, not to the page: the command has to find its way to the page frame.
    main_->SendMessage(ui::WM_COMMAND, 29812, 0);
    ASSERT_NE(GetAlarmWindow(), nullptr);
    EXPECT_EQ(tick(), 1);
    main_->SendMessage(ui::WM_COMMAND, 29812, 0);
    EXPECT_EQ(tick(), 0);
    // Two presses give one stop, so the first press started the alarm and did not stop it as well.
    EXPECT_EQ(std::count(seen.alarmCodes.begin(), seen.alarmCodes.end(), kAlarmStop), 1);
    // The switch works the alarm without showing its list; that takes the list's own item below.
    EXPECT_FALSE(GetAlarmWindow()->IsWindowVisible());
    main_->SendMessage(ui::WM_COMMAND, 29814, 0);
    EXPECT_TRUE(GetAlarmWindow()->IsWindowVisible());
    main_->SendMessage(ui::WM_COMMAND, 29813, 0);
    EXPECT_EQ(seen.sheets, 1);
    EXPECT_EQ(seen.sheetParent, page_.get());
}

TEST_F(FrameWindows, TheAlarmsInstrumentsGoOutAsPushSubscriptionAndQuoteRequest) {
    UseDialogs();
    // The tables are filled afresh from the sample markets, so AU9999 can be found while the
    // window's other instrument cannot.
    FreeAllBourses();
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(), nullptr), 0);
    std::vector<std::vector<uint8_t>> sent;
    // The recording routes collect in sent what would go to the server. Service and sending are
    // switched on too, so that an empty list below comes from the missing window and not from a
    // closed gate.
    SetQuoteRoutes(std::make_unique<RecordingRoutes>(&sent));
    SetQuoteServiceReady(true);
    shell::EnableRequestSending(true);

    EXPECT_EQ(Ask(43, 0), 0);
    EXPECT_TRUE(sent.empty()) << "no alarm window, nothing asked";
    // Makes the window without starting the alarm: asking for its instruments does not depend on
    // its running.
    ASSERT_NE(EnsureAlarmWindow(page_.get()), nullptr);
    EXPECT_EQ(Ask(43, 0), 0);
    // The batches' packets: the alarm push and the quotes, of the one known instrument.
    std::vector<uint16_t> types;
    for (const std::vector<uint8_t>& batch : sent) {
        ASSERT_GE(batch.size(), 18u);
        ASSERT_EQ(U16(batch.data()), 0x8FFE);
        const int n = U16(batch.data() + 16);
        // A batch has its mark at 0, the packet count n at 16, n two-byte lengths from 18 on, and
        // then the packets. With n = 2 the lengths lie at 18 and 20 and the first packet begins at
        // 22.
        size_t at = 18 + 2 * size_t(n);
        for (int i = 0; i < n && at + 20 <= batch.size(); ++i) {
            const uint8_t* packet = batch.data() + at;
            // Moves on before the type is looked at, so the packets skipped below are stepped over
            // as well.
            at += U16(batch.data() + 18 + 2 * i);
            const uint16_t type = U16(packet);
            if (type != 0x0A03 && type != 0x0201) continue;
            types.push_back(type);
            EXPECT_EQ(U16(packet + 16), 1) << std::hex << type;
            // The head takes 20 bytes and an entry starts with two bytes ahead of its code, so the
            // first code stands at 22.
            EXPECT_EQ(std::memcmp(packet + 22, "AU9999", 6), 0) << std::hex << type;
        }
    }
    // The push subscription goes out before the quote request, and the count of 1 in both shows
    // that the unknown code was left out.
    EXPECT_EQ(types, (std::vector<uint16_t>{0x0A03, 0x0201}));
    SetQuoteServiceReady(false);
    // The routes point at the local list, so they are taken away before it goes out of scope.
    SetQuoteRoutes(nullptr);
    FreeAllBourses();
}

TEST_F(FrameWindows, ThePromptShowsASecondAfterItsFirstTextAndTakesLaterTexts) {
    UseDialogs();
    // The spaces around the text are trimmed before the window gets it.
    ShowPromptText("  正在连接服务器...  ");
    PromptWindow* prompt = GetPromptWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(seen.promptTexts, std::vector<std::string>{"正在连接服务器..."});
    EXPECT_FALSE(prompt->GetWindow()->IsWindowVisible()) << "not at once";
    // Pumping lets the delayed showing happen. Forty rounds with 40 ms of sleep allow at least 1.6
    // seconds for a delay of about one, and the loop ends as soon as the window is visible.
    for (int i = 0; i < 40 && !prompt->GetWindow()->IsWindowVisible(); ++i) {
        ui::test::PumpUntilIdle(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_TRUE(prompt->GetWindow()->IsWindowVisible());

    // Hidden by hand, so that the next checks can tell whether a call shows it again.
    prompt->GetWindow()->ShowWindow(ui::SW_HIDE);
    ShowPromptText("   ");
    EXPECT_FALSE(prompt->GetWindow()->IsWindowVisible()) << "an empty text changes nothing";
    ShowPromptText("\t下载完成\r\n");
    EXPECT_EQ(GetPromptWindow(), prompt) << "one window for the program";
    EXPECT_EQ(seen.promptTexts.back(), "下载完成");
    // No pumping in between: once the window exists, a new text shows it at once and not after
    // another delay.
    EXPECT_TRUE(prompt->GetWindow()->IsWindowVisible());
}

TEST_F(FrameWindows, TheIndexStripsSettingsCommandRunsItsDialogOverTheFrame) {
    // Sent while there is no factory, so it must pass without a dialog; the count of 1 below
    // belongs to the second command.
    page_->SendMessage(ui::WM_COMMAND, kCmdIndexBarSettings, 0);
    UseDialogs();
    page_->SendMessage(ui::WM_COMMAND, kCmdIndexBarSettings, 0);
    EXPECT_EQ(seen.indexBarDialogs, 1);
    EXPECT_EQ(seen.indexBarParent, page_.get());
}

}  // namespace

namespace {

// Counts the boss key's registrations.
class CountingHotKeys : public shell::BossKeyPlatform {
  public:
    explicit CountingHotKeys(int* count) : count_(count) {}
    // The count is raised before the comparison, so every registration is noted and reported as
    // successful.
    bool RegisterHotKey(ui::HWND, int, const shell::HotKeyCombination&) override { return ++*count_ > 0; }
    bool UnregisterHotKey(ui::HWND, int) override { return true; }

  private:
    int* count_;
};

// The settings sheet can change the boss key, so after OK the main frame registers it again. The
// platform double turns this into a number: none after a cancel, one after OK.
TEST_F(FrameWindows, AfterTheSettingsSheetsOKTheMainFrameTakesItsBossKeyAgain) {
    int registered = 0;
    shell::SetBossKeyPlatform(std::make_unique<CountingHotKeys>(&registered));
    EXPECT_EQ(ShowSystemSettings(page_.get(), 30849), 0) << "no sheet yet";
    UseDialogs();
    EXPECT_EQ(ShowSystemSettings(page_.get(), 30849), ui::IDCANCEL);
    EXPECT_EQ(registered, 0) << "a cancelled sheet changes nothing";
    dialogs_->settingsResult = ui::IDOK;
    EXPECT_EQ(ShowSystemSettings(page_.get(), 130), ui::IDOK);
    EXPECT_EQ(registered, 1);
    // The page asked for reaches the sheet unchanged. The first call is missing here, as it was
    // made before the dialogs were installed.
    EXPECT_EQ(dialogs_->settingsPages, (std::vector<int>{30849, 130}));
    // The platform double writes to a local counter, so it is replaced before the test returns.
    shell::SetBossKeyPlatform(nullptr);
}

}  // namespace

namespace {

TEST_F(FrameWindows, ADownloadsProgressOpensFillsAndClosesTheDownloadWindow) {
    UseDialogs();
    // The record lives on the stack of this lambda. That is enough because SendMessage returns
    // only after the page has handled it.
    const auto send = [&](int stage, int value, int total, const std::string& text) {
        DownloadProgressData progress;
        progress.stage = stage;
        progress.value = value;
        progress.total = total;
        progress.text = text;
        return page_->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kDownloadData),
                                  ui::WPARAM(kDownloadProgress), ui::PackPtr(&progress));
    };
    EXPECT_NE(send(kProgressOpen, 0, 0, "下载日线数据"), 0);
    ASSERT_NE(GetProgressWindow(ProgressSlot::kDownload), nullptr);
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kCalculation), nullptr);
    // 3 of 12 sets the bar to 0.25, and the empty text adds no entry to the texts.
    send(kProgressStep, 3, 12, "");
    send(kProgressStep, 0, 0, "AU9999");  // a text without a count leaves the bar
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"下载日线数据", "AU9999"}));
    ASSERT_EQ(seen.positions.size(), 1u);
    EXPECT_FLOAT_EQ(seen.positions[0], 0.25f);
    send(kProgressClose, 0, 0, "");
    EXPECT_EQ(GetProgressWindow(ProgressSlot::kDownload), nullptr);
}

}  // namespace

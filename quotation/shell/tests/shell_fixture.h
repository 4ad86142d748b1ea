// A program folder of its own for each test, the window layer headless, and parts that record
// what the shell asks of them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/shell_parts.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace shelltest {

// Records each call by name; `check` runs at each call to look at the state of that moment.
class RecordingParts : public shell::ShellParts {
  public:
    // Belongs to the fixture, not to this object, and must stay alive as long as the parts are
    // installed.
    std::vector<std::string>* calls;
    std::function<void(const std::string&)> check;
    std::string openedCode;
    bool updatePending = false;
    int endedWith = -1;

    explicit RecordingParts(std::vector<std::string>* out) : calls(out) {}
    void Note(const std::string& name) {
        // The name is listed before the check runs, so a check already finds its own step at the
        // end of the list.
        calls->push_back(name);
        if (check) check(name);
    }
    void StartUpdateCheck() override { Note("update-check"); }
    bool IsUpdatePending() override { return updatePending; }
    // By default the check has answered and no update waits, so a test sets only what it wants
    // different.
    bool checkDone = true;
    bool IsUpdateCheckDone() override { return checkDone; }
    void CreateFormulaBinding() override { Note("formula-binding"); }
    void RegisterPageTemplates(ui::WinApp&) override { Note("templates"); }
    void OpenFirstPages(ui::WinApp&) override { Note("first-pages"); }
    void ShowTipOfTheDay(std::string_view) override { Note("tip"); }
    bool OpenInstrumentPage(std::string_view code) override {
        // The code is noted even when it is refused; AU9999 is the one instrument that opens.
        openedCode = std::string(code);
        return code == "AU9999";
    }
    void RestartPageSwitch() override { Note("restart-page-switch"); }
    void SavePages() override { Note("save-pages"); }
    void StopWorkers() override { Note("stop-workers"); }
    void CloseLocalStore() override { Note("close-local-store"); }
    void CloseFormulaLibrary() override { Note("close-formula-library"); }
    void ReleaseCalcContext() override { Note("release-calc-context"); }
    void FreeSharedStores() override { Note("free-shared-stores"); }
    void EndProcess(int code) override {
        // Stored before the note, so a check at end-process can read the code. The process itself
        // goes on, and closing returns to the test.
        endedWith = code;
        Note("end-process");
    }
};

class ShellTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        // The program folder is a process-wide setting, so the old one is kept for TearDown to put
        // back.
        saved_ = base::ProgramFolderNative();
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qshell_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        // Set in native form and read back in Windows form, so both names mean the same folder.
        dir_ = base::ProgramFolder();
        auto owned = std::make_unique<RecordingParts>(&calls);
        // Ownership moves to the shell in the next line; this plain pointer is valid only until
        // the parts are replaced in TearDown.
        parts = owned.get();
        shell::SetShellParts(std::move(owned));
    }
    void TearDown() override {
        // DestroyWindow works only on windows of the calling thread, so those of other threads are
        // passed over.
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        // Messages left by the destroyed windows are handled while the parts are still installed
        // and the program folder still exists.
        Pump();
        shell::SetShellParts(nullptr);
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    static void Pump() { ui::test::PumpUntilIdle(300); }
    void WriteFile(const std::string& name, const std::string& text) {
        // Creates missing folders first: Setting\ZephyStar.ini needs Setting, which a fresh
        // program folder lacks.
        base::MakePath(base::PathFolder(dir_ + name));
        ASSERT_TRUE(base::AtomicReplaceFile(dir_ + name, text));
    }

    std::vector<std::string> calls;
    RecordingParts* parts = nullptr;
    std::string dir_;     // Windows form with a trailing backslash
    std::string native_;
    std::string saved_;
};

// The application started in the test's program folder, its main frame at hand.
class AppTest : public ShellTest {
  protected:
    void SetUp() override {
        // Comes first, because the application reads the program folder and calls the parts during
        // its start.
        ShellTest::SetUp();
        app_ = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app_->InitInstance());
        frame = app_->MainFrame();
    }
    void TearDown() override {
        // The windows are destroyed while the application object still exists; it is released
        // afterwards, and frame must not be used from here on.
        ShellTest::TearDown();
        app_.reset();
    }
    std::unique_ptr<shell::CPellumApp> app_;
    shell::CMainFrame* frame = nullptr;
};

inline std::string PicturePath(const std::string& name) {
    return std::string(SHELL_PICTURE_DIR) + "/" + name + ".png";
}

}  // namespace shelltest

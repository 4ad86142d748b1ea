// A named page's shortcut in the formula library's keyboard wizard: a closed page is offered
// again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/quotation_wiring.h"
#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "common/app_directory.h"
#include "formula/shared_records.h"
#include "frame/quote_service.h"
#include "pages/new_page_dialog.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_shortcuts.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/pages_parts.h"
#include "server_settings_fixture.h"
#include "shell/command_ids.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell_fixture.h"
#include "testing/timer_script.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

class TestPagesParts : public PagesShellParts {
  public:
    void EndProcess(int) override {}
};

using Script = suitetest::TimerScript<30>;

class PageShortcutLifecycle : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        quotation::FillSeams();
        shell::SetShellParts(std::make_unique<TestPagesParts>());
        GetPageInfoSetting() = CQXPageInfoSetting();
        ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall&) { return ui::IDYES; });
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
        app_ = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = app_->MainFrame();
        Pump();
        if (!shell::GetApiCompile()) shell::CreateApiCompile();
        binding_ = shell::GetApiCompile();
        ASSERT_EQ(binding_->Bind(), 1);
        // A host window of its own: the wizard's list is all this test reads.
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 640, 400, 0, 0));
        binding_->TavOpenCompile(host_.GetSafeHwnd(), nullptr, shell::kCompileStartupMode);
    }
    void TearDown() override {
        Script::Get().Clear();
        if (binding_) binding_->TavCloseCompile(0);
        if (host_.GetSafeHwnd()) host_.DestroyWindow();
        ui::test::SetMessageBoxHook(nullptr);
        StopQuoteService();
        ShellTest::TearDown();
        app_.reset();
        ClearPageTemplates();
    }
    // Types `typed` into the wizard's line; its search thread fills the list.
    ui::HWND Type(const char* typed) {
        OpenExpressParam query(shell::kExpressShowWizard);
        const auto wizard = ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &query));
        if (!wizard) return 0;
        const ui::HWND edit = ui::GetDlgItem(wizard, 102);
        ui::SetWindowText(edit, "W");  // the same text is not searched again
        ui::SetWindowText(edit, typed);
        return ui::GetDlgItem(wizard, 101);
    }
    static bool Lists(ui::HWND list, const std::string& part) {
        const int count = list ? int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0)) : 0;
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, ui::WPARAM(i), ui::PackPtr(text));
            if (std::string(text).find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<shell::CPellumApp> app_;
    shell::CMainFrame* main_ = nullptr;
    shell::CApiCompile* binding_ = nullptr;
    ui::Window host_;
};

TEST_F(PageShortcutLifecycle, AClosedPageIsOfferedInTheWizardAgain) {
    PageInfoItem entry;
    entry.name = "金价观察";
    entry.shortcut = "JJGC";
    entry.pageId = kSplitViewPageId;
    CChildFrame* page = CreateNamedPage(entry);
    ASSERT_NE(page, nullptr);
    // The library's manager runs its own loop once started: every step runs from a timer
    // script, which ends with the library.
    Script& script = Script::Get();
    ui::HWND list = 0;
    bool done = false, closed = false, listedAfterClose = false;
    // Taken out of the wizard while open, the page's close hands it over again.
    script.Then([&] {
        RegisterPageShortcut({"JJGC", "金价观察"}, kWizardPageRemove);
        page->GetPageDocument()->OnCloseDocument();
        closed = FindOpenPageFrame("金价观察") == nullptr;
    });
    script.Then([&] { list = Type("JJ"); });
    script.WaitFor([&] { return Lists(list, "金价观察"); });
    script.Then([&] {
        listedAfterClose = Lists(list, "金价观察");
        done = true;
        ui::PostQuitMessage(0);  // ends the manager's loop; the library closes after it
    });
    ASSERT_TRUE(ui::test::PumpUntil([&] { return done; }, 20000));
    ui::MSG quit;
    while (ui::PeekMessage(&quit, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE)) {
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(listedAfterClose);
}

}  // namespace

// Property sheets: pages made when first shown, the order of the page notifications for Apply,
// OK and Cancel, a page that will not be left, the wizard's Back, Next and Finish, and the keys.
#include <gtest/gtest.h>

#include "dlg_test_util.h"
#include "ui/commctrl.h"
#include "ui/property_sheet.h"

namespace dlgtest {
namespace {

// The edit gets the page id plus one, so page 2001 holds control 2002. Page ids must leave room
// for that.
DialogTemplate MakePage(UINT id, const std::string& caption, int cx = 180, int cy = 90) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = kChildDialogStyle;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "宋体";
    t.items = {Control("", int(id) + 1, kTestEdit, WS_VISIBLE | WS_TABSTOP, 7, 7, 100, 12)};
    return t;
}

// A page that writes every notification as "name:event" into a log shared with the other pages, so
// a test can check the order across pages. The public flags decide how it answers.
class LogPage : public PropertyPage {
  public:
    LogPage(std::vector<std::string>* log, const std::string& name, UINT id, int cx = 180)
        : PropertyPage(MakePage(id, name, cx)), log_(log), name_(name) {}
    // With all of these true the page agrees to everything. A false one makes it refuse after the
    // event has been logged, so refusals show in the log too.
    bool applyOk = true, leaveOk = true, cancelOk = true, showOk = true;
    // What OnWizardNext answers: 0 goes to the page that follows, a template id jumps to that
    // page.
    LRESULT next = 0;
    // Zero leaves the sheet's buttons as they are; the wizard test gives each page its own set.
    std::uint32_t wizButtons = 0;
    std::vector<LPARAM> applyParams;

    bool OnInitDialog() override {
        Add("init");
        return PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        Add("setactive");
        // Done on activation, so the buttons change together with the page, in both directions.
        if (wizButtons) GetSheet()->SetWizardButtons(wizButtons);
        return showOk && PropertyPage::OnSetActive();
    }
    bool OnKillActive() override {
        Add("killactive");
        return leaveOk && PropertyPage::OnKillActive();
    }
    bool OnApply() override {
        Add("apply");
        // OnApply has no parameter that tells OK from Apply. The notification behind it does, in
        // its lParam: 0 for Apply, 1 for OK. Without a current message nothing is recorded.
        if (const MSG* m = GetCurrentMessage())
            applyParams.push_back(ui::UnpackPtr<const PSHNOTIFY>(m->lParam)->lParam);
        return applyOk && PropertyPage::OnApply();
    }
    void OnReset() override { Add("reset"); }
    bool OnQueryCancel() override {
        Add("querycancel");
        return cancelOk;
    }
    LRESULT OnWizardNext() override {
        Add("next");
        return next;
    }
    LRESULT OnWizardBack() override {
        Add("back");
        return 0;
    }
    bool OnWizardFinish() override {
        Add("finish");
        return true;
    }

  private:
    void Add(const char* what) { log_->push_back(name_ + ":" + what); }
    // Not owned; the log has to outlive the page.
    std::vector<std::string>* log_;
    std::string name_;
};

class SheetTest : public DialogTest {
  protected:
    // Declared before the pages because they keep its address: members are built in this order and
    // destroyed in reverse.
    std::vector<std::string> log;
    // B is wider (220 against 180), so the size check can tell whether A was stretched to the
    // largest page.
    LogPage a{&log, "A", 2001}, b{&log, "B", 2011, 220}, c{&log, "C", 2021};
    // Hands over the log and empties it, so each step compares only what happened since the
    // previous call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    static bool Enabled(PropertySheet& s, int id) {
        // A button that does not exist counts as disabled instead of crashing the step.
        return s.GetDlgItem(id) && s.GetDlgItem(id)->IsWindowEnabled();
    }
};

using V = std::vector<std::string>;

TEST_F(SheetTest, ApplyRunsOverTheCreatedPagesAndCancelResetsThem) {
    PropertySheet sheet("系统设置");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    Script s;
    // These steps run inside DoModal. Each one checks what the previous one caused and then
    // triggers the next action, so their order matters.
    s.WaitFor([&] { return sheet.IsWindowVisible(); })
        .Then([&] {
            EXPECT_EQ(Take(), (V{"A:init", "A:setactive"}));
            EXPECT_EQ(b.m_hWnd, 0u);  // never shown: no window yet
            ASSERT_NE(sheet.GetTabControl(), nullptr);
            EXPECT_EQ(sheet.GetTabControl()->SendMessage(TCM_GETITEMCOUNT), 3);
            // Apply stays disabled until some page reports a change through SetModified.
            EXPECT_FALSE(Enabled(sheet, ID_APPLY_NOW));
            EXPECT_FALSE(sheet.GetDlgItem(IDHELP)->IsWindowVisible());
            // The focus is in the page.
            EXPECT_EQ(GetFocus(), GetDlgItem(a.m_hWnd, 2002));
            a.SetModified(true);
            EXPECT_TRUE(Enabled(sheet, ID_APPLY_NOW));
            ClickTab(sheet.GetTabControl()->m_hWnd, 1);
        })
        .Then([&] {
            EXPECT_EQ(Take(), (V{"A:killactive", "B:init", "B:setactive"}));
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_FALSE(a.IsWindowVisible());
            EXPECT_TRUE(b.IsWindowVisible());
            // Every page has the size of the largest one, the place of the page area.
            Rect ra, rb;
            a.GetWindowRect(&ra);
            b.GetWindowRect(&rb);
            EXPECT_EQ(ra, rb);
            sheet.PressButton(PSBTN_APPLYNOW);
        })
        .Then([&] {
            // The active page is first asked to let go, then the created pages apply in sheet
            // order. B is activated again because the sheet stays open. C has no window and hears
            // nothing.
            EXPECT_EQ(Take(), (V{"B:killactive", "A:apply", "B:apply", "B:setactive"}));
            EXPECT_EQ(a.applyParams, std::vector<LPARAM>{0});  // Apply, not OK
            EXPECT_FALSE(Enabled(sheet, ID_APPLY_NOW));
            EXPECT_EQ(c.m_hWnd, 0u);
            b.cancelOk = false;
            Key(VK_ESCAPE);
        })
        .Then([&] {
            // Only the active page is asked, and its refusal stops the cancel before any page is
            // reset.
            EXPECT_EQ(Take(), V{"B:querycancel"});  // refused: the sheet stays
            EXPECT_TRUE(sheet.IsWindowVisible());
            b.cancelOk = true;
            sheet.PressButton(PSBTN_CANCEL);
        });
    s.Start();
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The reset reaches A too, although it is hidden: having been created is what counts, not
    // being shown.
    EXPECT_EQ(Take(), (V{"B:querycancel", "A:reset", "B:reset"}));
    EXPECT_EQ(c.m_hWnd, 0u);
    EXPECT_EQ(sheet.m_hWnd, 0u);
}

TEST_F(SheetTest, OkStopsAtAPageThatDoesNotApplyAndAPageKeepsTheFocusWhenInvalid) {
    PropertySheet sheet("系统设置");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    Script s;
    s.WaitFor([&] { return sheet.IsWindowVisible(); })
        .Then([&] {
            a.leaveOk = false;
            ClickTab(sheet.GetTabControl()->m_hWnd, 2);
        })
        .Then([&] {
            // The active page refused to go: it stays, and so does the tab.
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(sheet.GetTabControl()->SendMessage(TCM_GETCURSEL), 0);
            EXPECT_EQ(c.m_hWnd, 0u);
            // A has to be willing to leave again, or the switch to B would be refused like the
            // click was.
            a.leaveOk = true;
            EXPECT_TRUE(sheet.SetActivePage(&b));
            // Drops the entries of the refused and the successful switch, so the next check starts
            // with the OK key.
            Take();
            a.applyOk = false;
            Key(VK_RETURN);  // OK
        })
        .Then([&] {
            // A's refusal ends the round: B is never asked to apply, and it becomes active again
            // because the sheet stays open.
            EXPECT_EQ(Take(), (V{"B:killactive", "A:apply", "B:setactive"}));
            EXPECT_TRUE(sheet.IsWindowVisible());
            a.applyOk = true;
            sheet.PressButton(PSBTN_OK);
        });
    s.Start();
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // No B:setactive this time, since the sheet closes once all created pages have applied.
    EXPECT_EQ(Take(), (V{"B:killactive", "A:apply", "B:apply"}));
    EXPECT_EQ(b.applyParams.back(), 1);  // OK
}

TEST_F(SheetTest, WizardGoesBackAndForthAndFinishes) {
    PropertySheet wizard("安装向导");
    wizard.SetWizardMode();
    // The first page offers no Back and the last shows Finish in place of Next. Each set takes
    // effect when its page is activated.
    a.wizButtons = PSWIZB_NEXT;
    b.wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    c.wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
    LogPage skipped{&log, "S", 2031};
    skipped.showOk = false;  // refuses to show: the wizard skips it
    wizard.AddPage(&a);
    wizard.AddPage(&b);
    wizard.AddPage(&skipped);
    wizard.AddPage(&c);
    Script s;
    s.WaitFor([&] { return wizard.IsWindowVisible(); })
        .Then([&] {
            EXPECT_FALSE(wizard.GetTabControl()->IsWindowVisible());
            EXPECT_FALSE(Enabled(wizard, ID_WIZBACK));
            EXPECT_TRUE(Enabled(wizard, ID_WIZNEXT));
            EXPECT_FALSE(wizard.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
            Take();
            Key(VK_RETURN);  // Next is the default
        })
        .Then([&] {
            // The page is asked where to go before it is asked to let go, and B gets its window
            // only now.
            EXPECT_EQ(Take(), (V{"A:next", "A:killactive", "B:init", "B:setactive"}));
            EXPECT_TRUE(Enabled(wizard, ID_WIZBACK));
            wizard.PressButton(PSBTN_NEXT);
        })
        .Then([&] {
            // One press passes over S: it is created and asked, refuses, and C is activated in the
            // same step. S is never told to let go because it never became active.
            EXPECT_EQ(Take(), (V{"B:next", "B:killactive", "S:init", "S:setactive", "C:init",
                                 "C:setactive"}));
            EXPECT_EQ(wizard.GetActivePage(), &c);
            EXPECT_TRUE(wizard.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
            EXPECT_FALSE(wizard.GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
            wizard.PressButton(PSBTN_BACK);
        })
        .Then([&] {
            // Back skips the refusing page too.
            EXPECT_EQ(Take(), (V{"C:back", "C:killactive", "S:setactive", "B:setactive"}));
            b.next = 2021;  // jump to C by its template id
            wizard.PressButton(PSBTN_NEXT);
        })
        .Then([&] {
            // The jump does not touch S at all, and C has its window from the first visit, so no
            // C:init.
            EXPECT_EQ(Take(), (V{"B:next", "B:killactive", "C:setactive"}));
            Key(VK_RETURN);  // Finish is the default now
        });
    s.Start();
    // A finished wizard returns the id of the Finish button, not IDOK.
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    // Finish logs neither an apply nor a killactive for the page.
    EXPECT_EQ(Take(), V{"C:finish"});
}

TEST_F(SheetTest, CtrlTabTurnsPagesAndClosingAPageCancels) {
    PropertySheet sheet("系统设置");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    Script s;
    s.WaitFor([&] { return sheet.IsWindowVisible(); })
        .Then([] { CtrlKey(VK_TAB); })
        .Then([&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_EQ(sheet.GetTabControl()->SendMessage(TCM_GETCURSEL), 1);
            // Ctrl is held around the whole Shift+Tab to make Ctrl+Shift+Tab. It must be released
            // again, or the keys that follow would still count as Ctrl combinations.
            ui::test::KeyDown(VK_CONTROL);
            ShiftKey(VK_TAB);
            ui::test::KeyUp(VK_CONTROL);
        })
        .Then([&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            // The close goes to a page that is not even active, and still ends the whole sheet as
            // Cancel.
            b.SendMessage(WM_CLOSE);
        });
    s.Start();
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);

    PropertySheet empty("空");
    // No script is needed: a sheet without pages fails with -1 before any loop starts, and so does
    // one whose page template cannot be found.
    EXPECT_EQ(empty.DoModal(), -1);
    PropertyPage missing(55555);  // no such template
    PropertySheet broken("坏");
    broken.AddPage(&missing);
    EXPECT_EQ(broken.DoModal(), -1);
}

TEST_F(SheetTest, TheButtonsSitUnderThePagesAndCanBeRelabelled) {
    PropertySheet sheet("设置", nullptr, 1);
    // Set before Create. The button still exists, as the lookup below shows, but is not visible.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    // A modeless sheet has no loop of its own, so the checks can follow directly without a Script.
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetActivePage(), &b);  // the start page
    EXPECT_EQ(a.m_hWnd, 0u);
    Rect ok, cancel, tab, page;
    sheet.GetDlgItem(IDOK)->GetWindowRect(&ok);
    sheet.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
    sheet.GetTabControl()->GetWindowRect(&tab);
    b.GetWindowRect(&page);
    EXPECT_GE(ok.top, tab.bottom);
    EXPECT_LT(ok.right, cancel.left);  // OK, then Cancel, at the right
    EXPECT_EQ(cancel.right, tab.right);
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowVisible());
    EXPECT_GE(page.top, tab.top);
    EXPECT_LE(page.bottom, tab.bottom);
    sheet.GetDlgItem(IDCANCEL)->SetWindowText("退出");
    EXPECT_EQ(sheet.GetDlgItem(IDCANCEL)->GetWindowText(), "退出");
    // Tells the user that the changes can no longer be taken back: the OK button is relabelled.
    b.CancelToClose();
    EXPECT_EQ(sheet.GetDlgItem(IDOK)->GetWindowText(), "关闭");
    EXPECT_EQ(HWND(sheet.SendMessage(PSM_GETCURRENTPAGEHWND)), b.m_hWnd);
    // Takes the page windows along. The page objects belong to the fixture and stay, with m_hWnd
    // back at 0.
    sheet.DestroyWindow();
    EXPECT_EQ(b.m_hWnd, 0u);
}

}  // namespace
}  // namespace dlgtest

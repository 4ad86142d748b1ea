// The wizard frame's moves between pages and the tab strip's clicks, with plain test pages.
#include "formula_tester/wizard_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/dialog_head.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/exch_tab_strip.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

constexpr ui::UINT kFrameTemplate = 64001;
constexpr ui::UINT kPageTemplate = 64002;
constexpr int kPlaceholder = 10040;

// The frame has a static control that marks where pages go, plus the four buttons under the ids
// the wizard works with. The page template is a child dialog of the same 200 by 110 as that
// control.
void RegisterTestTemplates() {
    ui::DialogTemplate frame = DialogHead(kFrameTemplate, "wizard", kCentredModalStyle, 200, 140);
    frame.items = {
        ui::Control("", kPlaceholder, "Static", 0, 0, 0, 200, 110, 0, ui::WS_VISIBLE),
        ui::PushButton("<", kIdWizardBack, 10, 120, 40, 14),
        ui::PushButton(">", kIdWizardNext, 55, 120, 40, 14),
        ui::PushButton("执行", kIdWizardExecute, 100, 120, 40, 14),
        ui::PushButton("关闭", ui::IDCANCEL, 145, 120, 40, 14),
    };
    ui::AddDialogTemplate(LibraryResources(), frame);
    ui::DialogTemplate page = DialogHead(kPageTemplate, "", ui::kChildDialogStyle, 200, 110);
    page.items = {ui::LText("page", ui::IDC_STATIC, 5, 5, 50, 9)};
    ui::AddDialogTemplate(LibraryResources(), page);
}

// A page that logs what the frame asks and answers as it is told.
struct TestPage : CTavNewWizPage {
    // The public fields are the page's answers and can be changed by a test at any moment. Log
    // entries end in the direction as a number: 1 after the Next button, -1 for the first showing,
    // for finishing and for destroying the frame.
    explicit TestPage(std::vector<std::string>* log, std::string name)
        : CTavNewWizPage(kPageTemplate), log_(log), name_(std::move(name)) {}
    bool OnLeavePage(WizardDirection d) override {
        log_->push_back(name_ + ".leave" + std::to_string(int(d)));
        return leave;
    }
    void OnEnterPage(CTavNewWizPage*, WizardDirection d) override {
        log_->push_back(name_ + ".enter" + std::to_string(int(d)));
    }
    void OnShowPage() override { log_->push_back(name_ + ".show"); }
    bool OnQueryCancel() override { return cancel; }
    int GetBackPageId() override { return back; }
    int GetNextPageId() override { return next; }
    bool OnFinishPage() override {
        log_->push_back(name_ + ".finish");
        return finish;
    }
    bool leave = true, cancel = true, finish = true;
    // By default the page leaves the choice to the frame, which goes to the page before or after
    // it. A page id in its place jumps there.
    int back = kWizardNeighbourPage, next = kWizardNeighbourPage;
    std::vector<std::string>* log_;
    std::string name_;
};

class WizardFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        RegisterTestTemplates();
    }
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto page = std::make_unique<TestPage>(&log_, "p" + std::to_string(i + 1));
            // The raw pointer is taken before the page is moved into the wizard, which owns it
            // from then on. The ids are 100, 101 and 102.
            pages_.push_back(page.get());
            wizard_.AddPage(std::move(page), 100 + i);
        }
        // Set before Create, since creating the frame already shows the first page and needs to
        // know where to put it.
        wizard_.SetPlaceholder(kPlaceholder);
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(wizard_.Create(kFrameTemplate, nullptr));
    }
    void TearDown() override {
        if (wizard_.m_hWnd) wizard_.DestroyWindow();
    }
    bool Enabled(int id) { return wizard_.GetDlgItem(id)->IsWindowEnabled(); }
    // The command is sent straight to the frame, as if the button had reported a click. This also
    // works for a disabled button, so the enabled state is checked separately by ExpectButtons.
    void Press(int id) { wizard_.SendMessage(ui::WM_COMMAND, ui::WPARAM(id), ui::LPARAM(wizard_.GetDlgItem(id)->m_hWnd)); }
    struct Buttons {
        bool back, next, execute;
    };
    void ExpectButtons(Buttons b, const char* where) {
        EXPECT_EQ(Enabled(kIdWizardBack), b.back) << where;
        EXPECT_EQ(Enabled(kIdWizardNext), b.next) << where;
        EXPECT_EQ(Enabled(kIdWizardExecute), b.execute) << where;
    }

    // Declared before wizard_, so it is destroyed after it: pages still write to this log while
    // the wizard goes down.
    std::vector<std::string> log_;
    std::vector<TestPage*> pages_;
    CTavNewWizDialog wizard_{kFrameTemplate};
};

TEST_F(WizardFrame, WalksForwardAndBackWithTheButtons) {
    EXPECT_EQ(wizard_.GetActivePage(), pages_[0]);
    // A page is made visible first and told of its entry second; later moves keep that order,
    // after the old page has agreed to leave.
    EXPECT_EQ(log_, (std::vector<std::string>{"p1.show", "p1.enter-1"}));
    ExpectButtons({false, true, false}, "first");
    // The page fills the placeholder.
    ui::Rect page, holder;
    pages_[0]->GetWindowRect(&page);
    wizard_.GetDlgItem(kPlaceholder)->GetWindowRect(&holder);
    EXPECT_EQ(page, holder);

    log_.clear();
    Press(kIdWizardNext);
    EXPECT_EQ(log_, (std::vector<std::string>{"p1.leave1", "p2.show", "p2.enter1"}));
    ExpectButtons({true, true, false}, "middle");
    // The page's own style bit is read, because IsWindowVisible would also depend on the frame
    // being shown.
    EXPECT_FALSE(pages_[0]->GetStyle() & ui::WS_VISIBLE);
    Press(kIdWizardNext);
    // On the last page Next is off and Execute is on; on the pages before it is the other way
    // round.
    ExpectButtons({true, false, true}, "last");
    EXPECT_EQ(wizard_.GetActiveIndex(), 2);
    Press(kIdWizardBack);
    Press(kIdWizardBack);
    ExpectButtons({false, true, false}, "first again");
    EXPECT_EQ(wizard_.GetActivePage(), pages_[0]);
}

TEST_F(WizardFrame, RefusalsAndJumpsByPageId) {
    // A refusal keeps the first page both active and visible, though the second one has been
    // created by then.
    pages_[0]->leave = false;
    Press(kIdWizardNext);
    EXPECT_EQ(wizard_.GetActivePage(), pages_[0]);
    EXPECT_TRUE(pages_[0]->GetStyle() & ui::WS_VISIBLE);
    // The target is made before the active page is asked.
    EXPECT_TRUE(pages_[1]->created());
    EXPECT_FALSE(pages_[1]->active());

    pages_[0]->leave = true;
    pages_[0]->next = 102;  // straight to the third
    Press(kIdWizardNext);
    EXPECT_EQ(wizard_.GetActivePage(), pages_[2]);
    // The jump passes over the second page: it exists since the refused move but is never entered.
    EXPECT_FALSE(pages_[1]->active());
    ExpectButtons({true, false, true}, "jumped to the last");

    // Staying is an explicit answer and must leave the page as it is, just as an unknown id does.
    pages_[2]->back = kWizardStay;
    Press(kIdWizardBack);
    EXPECT_EQ(wizard_.GetActivePage(), pages_[2]);
    pages_[2]->back = 999;  // no such page: nothing happens
    Press(kIdWizardBack);
    EXPECT_EQ(wizard_.GetActivePage(), pages_[2]);

    // Unlike the buttons, a direct call reports whether the id exists: 101 is the second page, 555
    // is none.
    EXPECT_TRUE(wizard_.ShowPageById(101));
    EXPECT_EQ(wizard_.GetActivePage(), pages_[1]);
    EXPECT_FALSE(wizard_.ShowPageById(555));
    EXPECT_TRUE(wizard_.ShowLastPage());
    ExpectButtons({true, false, true}, "last by ShowLastPage");
}

TEST_F(WizardFrame, CancelAndFinishAskTheCreatedPages) {
    // After this move the first two pages have been created and the third has not, which the rest
    // of the test relies on.
    Press(kIdWizardNext);
    // One refusal is enough to keep the frame open, here from the second page while the first
    // agrees.
    pages_[1]->cancel = false;
    Press(ui::IDCANCEL);
    EXPECT_TRUE(wizard_.IsWindow());
    pages_[1]->cancel = true;

    // Finishing asks the active page to leave, then every created page; the third was never
    // made and is not asked.
    pages_[0]->finish = false;
    log_.clear();
    Press(kIdWizardExecute);
    EXPECT_EQ(log_, (std::vector<std::string>{"p2.leave-1", "p1.finish", "p2.finish"}));
    EXPECT_TRUE(wizard_.IsWindow());

    // Destroying the frame asks each created page to leave once more.
    log_.clear();
    wizard_.DestroyWindow();
    EXPECT_EQ(log_, (std::vector<std::string>{"p1.leave-1", "p2.leave-1"}));
    // The page objects still belong to the wizard and can be read here; just their windows are
    // gone.
    EXPECT_FALSE(pages_[0]->created());
}

struct Clicks {
    std::vector<std::pair<int, int>> calls;
    // The strip takes 0 as consent and -1 as a refusal. The callback is a static function, so the
    // object travels through the user pointer.
    int answer = 0;
    static int Callback(void* user, int index, int pageId) {
        auto* self = static_cast<Clicks*>(user);
        self->calls.emplace_back(index, pageId);
        return self->answer;
    }
};

TEST(TabStrip, ClicksSelectOnlyWhenTheCallbackAgrees) {
    ui::test::InitHeadless();
    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 60, 0, 0));
    CTabCtrlExch strip;
    ASSERT_TRUE(strip.Create(&host, 40001, 5));
    const char* digits[] = {"①", "②", "③", "④", "⑤"};
    // Item i carries the page id 134 + i, so index 2 reports 136. The strip was made for five
    // items, and index 5 is therefore refused below.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(strip.SetItem(i, digits[i], 134 + i, nullptr));
    EXPECT_FALSE(strip.SetItem(5, "x", 0, nullptr));
    strip.LayOut(ui::Rect(0, 0, 200, 20));
    // Items follow each other two pixels apart, each as wide as its text plus two.
    EXPECT_EQ(strip.item(0).rect.left, CTabCtrlExch::kItemGap);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(strip.item(i).rect.left, strip.item(i - 1).rect.right + CTabCtrlExch::kItemGap);
    // The strip's own extent ends with its last item and not at the 200 it was offered.
    EXPECT_EQ(strip.layoutRect().right, strip.item(4).rect.right);
    EXPECT_EQ(strip.item(0).rect.Height(), 20);

    Clicks clicks;
    strip.SetCallback(&Clicks::Callback, &clicks);
    strip.SelectItem(0);
    auto centre = [&](int i) { return strip.item(i).rect.CenterPoint(); };
    // Releasing the button is what selects; no press has to come before it.
    strip.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(centre(2).x, centre(2).y));
    EXPECT_EQ(clicks.calls.back(), std::make_pair(2, 136));
    EXPECT_EQ(strip.GetSelectedIndex(), 2);

    clicks.answer = -1;  // refused: the selection stays
    // Moving over the item first makes it hot, so the refused click can be seen to set it back to
    // normal as well.
    strip.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MAKELPARAM(centre(3).x, centre(3).y));
    EXPECT_EQ(strip.item(3).state, CTabCtrlExch::ItemState::kHot);
    strip.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(centre(3).x, centre(3).y));
    EXPECT_EQ(strip.GetSelectedIndex(), 2);
    EXPECT_EQ(strip.item(3).state, CTabCtrlExch::ItemState::kNormal);

    // Outside every item the click stands for the selected item.
    clicks.answer = 0;
    // The message is sent directly, so a point far right of the items still arrives. Item 2 is
    // selected, and the callback gets its index and page id again.
    strip.SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(290, 10));
    EXPECT_EQ(clicks.calls.back(), std::make_pair(2, 136));

    ui::test::PumpUntilIdle(100);
    const ui::test::Image image = ui::test::RenderWindow(strip.m_hWnd);
    bool red = false;
    // The mask leaves out the top byte, so just the colour itself is compared. One matching pixel
    // is enough.
    for (ui::COLORREF c : image.pixels) red |= (c & 0xFFFFFF) == CTabCtrlExch::kSelectedText;
    EXPECT_TRUE(red) << "the selected digit is drawn red";
    EXPECT_TRUE(ui::test::SavePng(image, FORMULA_TESTER_PICTURE_DIR "/tab_strip.png"));
    host.DestroyWindow();
}

}  // namespace

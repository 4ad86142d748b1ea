// The notice window (sized to a plain text, link and HTML notices, links opened by the browser
// only when they are web addresses) and the generic input dialog's checks.
#include "dialogs/notice_window.h"

#include "dialogs/public_input_dialog.h"
#include "settings_fixture.h"
#include "ui/ctl_richedit.h"
#include "ui/system.h"

namespace settingstest {
namespace {

TEST(NoticeClass, LinksHtmlAndPlainText) {
    // Leading blanks and capital letters do not stop an address from being a link, nor do the
    // fields after the first ';', which the link test below sees used as width, height and title.
    EXPECT_EQ(ClassifyNotice("  HTTP://example.com;400;300;公告"), NoticeClass::kLink);
    EXPECT_EQ(ClassifyNotice("www.example.com"), NoticeClass::kLink);
    EXPECT_EQ(ClassifyNotice("今日公告<b>html</b>"), NoticeClass::kHtml);
    // Both angle brackets occur here, but only as comparison signs in prose, so their mere
    // presence must not turn a notice into HTML.
    EXPECT_EQ(ClassifyNotice("价格 < 100 而 > 90"), NoticeClass::kPlain);
    EXPECT_EQ(ClassifyNotice("https://example.com"), NoticeClass::kPlain);  // as the rule reads
}

class NoticeTest : public SettingsTest {};

TEST_F(NoticeTest, APlainNoticeIsSizedToItsTextWithinTheMainWindow) {
    CDlgPrompt notice(nullptr, "短");
    ASSERT_NE(notice.m_hWnd, 0u);
    // Construction makes and sizes the window but leaves it hidden; showing it is a separate step
    // through ShowPrompt.
    EXPECT_FALSE(notice.IsWindowVisible());
    ui::Rect r;
    notice.GetWindowRect(&r);
    // One character still gives a window 200 wide, so the width does not shrink to the bare text.
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(notice.GetWindowText(), "信息提示");
    EXPECT_EQ(notice.ViewText(), "短");
    std::string many;
    for (int i = 0; i < 400; ++i) many += "第" + std::to_string(i) + "行公告\r\n";
    // SetPromptText sizes the existing window again, so the rectangle has to be read anew. 400
    // lines are held to the screen height less 40, for example 1040 on a screen 1080 high.
    notice.SetPromptText(many);
    notice.GetWindowRect(&r);
    EXPECT_EQ(r.Height(), ui::GetSystemMetrics(ui::SM_CYSCREEN) - 40);

    notice.SetPromptText("服务器通知：今天下午三点起系统维护一小时，请提前做好准备。\r\n详情请看 http://example.com/notice");
    // The result is 0 here and also for the empty notice further down, which stays hidden, so it
    // cannot tell a caller whether a window appeared.
    EXPECT_EQ(notice.ShowPrompt(ui::SW_SHOW), 0);
    ui::test::PumpUntilIdle(300);
    Save(notice.m_hWnd, "notice_window");
    notice.ShowPrompt(ui::SW_HIDE);
}

TEST_F(NoticeTest, LinkAndHtmlNoticesKeepTheirTargetAndHideTheView) {
    CDlgPrompt notice(nullptr, "  HTTP://example.com/a;400;300;交易所公告");
    // The blanks before the address are dropped, its capitals are kept, and the text ends at the
    // first ';'.
    EXPECT_EQ(notice.Text(), "HTTP://example.com/a");
    EXPECT_EQ(notice.GetWindowText(), "交易所公告");
    ui::Rect r;
    notice.GetWindowRect(&r);
    EXPECT_EQ(r, ui::Rect(0, 0, 400, 300));
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(notice.m_hWnd, kNoticeTextId)));

    // The same window changes from a link to an HTML notice. Text() then gives the path of the
    // file the markup was written to, not the markup itself.
    notice.SetPromptText("<html><body>停市通知</body></html>");
    EXPECT_EQ(notice.Text(), win_ + "Setting\\Notice.cfg");
    std::string stored;
    base::ReadWholeFile(win_ + "Setting\\Notice.cfg", &stored);
    EXPECT_EQ(stored, "<html><body>停市通知</body></html>");

    // An empty notice has nothing to show.
    CDlgPrompt empty(nullptr, "");
    EXPECT_EQ(empty.ShowPrompt(ui::SW_SHOW), 0);
    EXPECT_FALSE(empty.IsWindowVisible());
}

TEST_F(NoticeTest, ALinkInANoticeOpensOnlyAsAWebAddress) {
    std::vector<std::string> opened;
    // The recorder takes the browser's place. It holds a reference to opened, so it has to be
    // removed before that vector goes out of scope.
    ui::SetWebLinkOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    CDlgPrompt notice(nullptr, "看 http://example.com 和 file:///etc/passwd");
    ui::RichEditCtrl* view = nullptr;
    (void)view;
    ui::HWND edit = ui::GetDlgItem(notice.m_hWnd, kNoticeTextId);
    const std::string text = ui::GetWindowText(edit);
    // Builds by hand the notification a rich edit sends its parent when the mouse button is
    // released over a link, and sends it to the notice window.
    auto click = [&](const std::string& target) {
        const size_t at = text.find(target);
        ASSERT_NE(at, std::string::npos);
        ui::ENLINK link;
        link.nmhdr.hwndFrom = edit;
        link.nmhdr.idFrom = kNoticeTextId;
        link.nmhdr.code = ui::UINT(ui::EN_LINK);
        link.msg = ui::WM_LBUTTONUP;
        // Character positions: the text before the link is GBK, two bytes a character.
        int chars = 0;
        // "看 " is three bytes but two characters, so the web address found at byte 3 starts at
        // character 2, and its 18 characters give the range 2 to 20. Byte offsets would pick the
        // wrong stretch of text.
        for (size_t i = 0; i < at; i += (static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1)) ++chars;
        int length = 0;
        for (size_t i = at; i < at + target.size(); i += (static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1)) ++length;
        link.chrg = {chars, chars + length};
        ui::SendMessage(notice.m_hWnd, ui::WM_NOTIFY, kNoticeTextId, ui::LPARAM(&link));
    };
    click("http://example.com");
    click("file:///etc/passwd");
    ui::SetWebLinkOpenerForTests(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.com"});
}

TEST_F(NoticeTest, TheInputRefusesEmptyNonDigitAndTakenValues) {
    const std::vector<std::string> taken{"黄金"};
    // The handler is set before Input is called, because Input comes back only when the dialog has
    // ended.
    WhenUp(kPublicInputEditId, [&](ui::HWND box) {
        EXPECT_EQ(ui::GetWindowText(box), "板块名称");
        EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(box, kPublicInputPromptId)), "请输入天数:");
        Save(box, "public_input");
        ui::SetWindowText(ui::GetDlgItem(box, kPublicInputEditId), "12a");
        // A refused OK leaves the dialog open, which is why one handler can try three values in
        // turn: "12a", the empty string and then "20".
        Press(box, ui::IDOK);
        ui::SetWindowText(ui::GetDlgItem(box, kPublicInputEditId), "");
        Press(box, ui::IDOK);
        ui::SetWindowText(ui::GetDlgItem(box, kPublicInputEditId), "20");
        Press(box, ui::IDOK);
    });
    CDlgPublicInput days;
    EXPECT_EQ(days.Input("板块名称", "请输入天数:", "5", nullptr, kInputNumberStyle), ui::IDOK);
    EXPECT_EQ(days.m_value, "20");
    EXPECT_EQ(boxes, (std::vector<std::string>{"请输入数字", "不允许空字符串"}));

    // The recorded messages of the first dialog would otherwise be counted with those of the
    // second.
    boxes.clear();
    WhenUp(kPublicInputEditId, [&](ui::HWND box) {
        ui::SetWindowText(ui::GetDlgItem(box, kPublicInputEditId), "黄金");
        Press(box, ui::IDOK);
        ui::SetWindowText(ui::GetDlgItem(box, kPublicInputEditId), "Gold");
        Press(box, ui::IDOK);
    });
    const std::vector<std::string> latin{"gold"};
    CDlgPublicInput names;
    // Style 0 brings no digit check, so names pass; the list of taken names is what refuses "黄金".
    // The first dialog got no list and checked for no duplicates.
    EXPECT_EQ(names.Input(nullptr, nullptr, nullptr, &taken, 0), ui::IDOK);
    EXPECT_EQ(boxes, std::vector<std::string>{"该命名已经存在，请重新输入"});
    EXPECT_EQ(names.m_value, "Gold");
}

}  // namespace
}  // namespace settingstest

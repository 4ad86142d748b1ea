// The rich-edit message log: lines in their own colours behind a time stamp, the queue while
// frozen, trimming of the oldest text, and links that open only when they are web links.
#include "common/ui/message_log.h"

#include <ui/commctrl.h>

#include <regex>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Holds a popup with the log inside it. The parent matters for more than placing: link clicks
// reach the log as WM_NOTIFY sent to the parent.
class MessageLogTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 420, 220, 0, 0));
        ASSERT_TRUE(log.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                               Rect(0, 0, 420, 220), &parent, 30));
    }
    void TearDown() override {
        // The opener set by a test refers to that test's local vector and must not outlive it.
        SetWebLinkOpenerForTests(nullptr);
        parent.DestroyWindow();
        DialogBaseTest::TearDown();
    }
    std::string Text() const { return log.GetTextRange(0, log.GetTextLength()); }
    // Reads the colour by selecting the one character at pos, so it moves the log's selection.
    COLORREF ColourAt(long pos) {
        log.SetSel(pos, pos + 1);
        CHARFORMAT cf;
        log.GetSelectionCharFormat(cf);
        return cf.crTextColor;
    }

    Window parent;
    CChatRichEd log;
};

TEST_F(MessageLogTest, EachLineKeepsItsColourBehindATimeStamp) {
    log.AddLine("连接行情服务器\r\n", RGB(200, 0, 0));
    log.AddLine("登录成功\r\n", RGB(0, 0, 200));
    const std::string text = Text();
    EXPECT_TRUE(std::regex_search(text, std::regex("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ")));
    EXPECT_NE(text.find("连接行情服务器"), std::string::npos);
    // The stamp "hh:mm:ss " fills positions 0 to 8, so position 10 lies inside the message itself.
    EXPECT_EQ(ColourAt(10), RGB(200, 0, 0));
    // Three back from the end skips the closing line break and lands in the last line's text.
    EXPECT_EQ(ColourAt(log.GetTextLength() - 3), RGB(0, 0, 200));
    log.m_bTimeStamp = false;
    // Starts from an empty log, so that the whole text can be compared with the one line added
    // without a stamp.
    log.Clear();
    log.AddLine("无时间", 0);
    EXPECT_EQ(Text(), "无时间");
}

// While the log is frozen, messages go to m_pendingLines in the order they came and the text stays
// empty; once it is released, a new message must show in the text.
TEST_F(MessageLogTest, FrozenMessagesWaitInOrder) {
    log.m_bFrozen = true;
    log.AddMessage("一", RGB(1, 2, 3));
    log.AddMessage("二", RGB(1, 2, 3));
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(log.m_pendingLines, (std::vector<std::string>{"一", "二"}));
    log.m_bFrozen = false;
    log.AddMessage("三", RGB(1, 2, 3));
    EXPECT_NE(Text().find("三"), std::string::npos);
}

TEST_F(MessageLogTest, PastTheLimitTheOldestTextGoes) {
    // A stamp would add characters to each line and upset the exact lengths below.
    log.m_bTimeStamp = false;
    const std::string block(42000, 'x');
    for (int i = 0; i < 3; ++i) log.AddLine(block, 0);
    const long before = log.GetTextLength();
    // Three blocks make 126000 characters. The test is pointless unless that is already above the
    // limit, so it stops here if kTrimAbove is raised past it.
    ASSERT_GT(before, CChatRichEd::kTrimAbove);
    log.AddLine("末行", RGB(0, 128, 0));
    // The new line adds 2 characters and one trim removes kTrimChars, so the length becomes 126002
    // - kTrimChars.
    EXPECT_EQ(log.GetTextLength(), before + 2 - CChatRichEd::kTrimChars);
    const long length = log.GetTextLength();
    EXPECT_EQ(log.GetTextRange(length - 2, length), "末行");
}

TEST_F(MessageLogTest, OnlyWebLinksOpen) {
    std::vector<std::string> opened;
    SetWebLinkOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    log.m_bTimeStamp = false;
    const std::string text = "http://www.example.com/news /bin/sh";
    log.AddLine(text, 0);
    // Builds the notice a rich edit sends for a mouse event on a link and delivers it to the
    // parent. A result of 1 means the event was handled.
    auto click = [&](long first, long last, UINT mouse) {
        ENLINK link;
        link.nmhdr.hwndFrom = log.m_hWnd;
        link.nmhdr.idFrom = 30;
        link.nmhdr.code = EN_LINK;
        link.msg = mouse;
        link.chrg = CHARRANGE{std::int32_t(first), std::int32_t(last)};
        return SendMessage(parent.m_hWnd, WM_NOTIFY, 30, LPARAM(&link));
    };
    // The range 0 to 28 takes in the space after the 27-character address, yet the address is
    // opened without it. Press and release both count as handled, but it opens only once.
    EXPECT_EQ(click(0, 28, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(click(0, 28, WM_LBUTTONUP), 1);
    EXPECT_EQ(click(0, 28, WM_MOUSEMOVE), 0);
    click(29, 36, WM_LBUTTONDOWN);  // a program's path is never run
    EXPECT_EQ(opened, (std::vector<std::string>{"http://www.example.com/news"}));
}

TEST_F(MessageLogTest, LooksRight) {
    log.AddLine("连接 行情-上海1 成功\r\n", RGB(0, 128, 0));
    log.AddLine("发送登录请求\r\n", RGB(0, 0, 0));
    log.AddLine("连接中断，5秒后重连\r\n", RGB(200, 0, 0));
    ui::test::PumpUntilIdle(200);
    const ui::test::Image image = ui::test::RenderWindow(parent.m_hWnd);
    SavePicture(image, "message_log");
    int green = 0, red = 0;
    for (COLORREF c : image.pixels) {
        // The limits are loose because smoothed letter edges blend with the background. Black text
        // has neither enough green nor enough red to be counted in either group.
        if (GetGValue(c) > 90 && GetRValue(c) < 60 && GetBValue(c) < 60) ++green;
        if (GetRValue(c) > 150 && GetGValue(c) < 60 && GetBValue(c) < 60) ++red;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace dlgbase

// The clipboard headless: GBK in, Unicode on the desktop, GBK out; private records beside text.
#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "window_test_util.h"

namespace {

using namespace wintest;

// The tests move text and private records through the suite's clipboard calls and compare them
// with what Qt's clipboard holds. A window opens the clipboard, empties or fills it, and closes it
// again, and the calls that write need it open. The clipboard outlives a test, so the fixture
// closes it afterwards whether or not the test did.
class ClipboardTest : public UiTest {
  protected:
    void TearDown() override {
        CloseClipboard();
        UiTest::TearDown();
    }
};

TEST_F(ClipboardTest, GbkTextRoundTripThroughTheDesktop) {
    Probe w;
    ASSERT_TRUE(MakeTop(w));
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(GetClipboardText());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(SetClipboardText("Au9999 黄金 12.5"));
    EXPECT_TRUE(CloseClipboard());

    // The desktop sees Unicode text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"Au9999 黄金 12.5"));

    // Text another program put there comes back in GBK; what GBK cannot hold becomes '?'.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(u8"白银 \U0001F600"));
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardText().value_or(""), "白银 ?");
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, OpenByOneWindowAtATimeAndCallsNeedItOpen) {
    Probe a, b;
    ASSERT_TRUE(MakeTop(a));
    ASSERT_TRUE(MakeTop(b));
    EXPECT_FALSE(SetClipboardText("x")) << "not open";
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(a.m_hWnd));
    EXPECT_FALSE(OpenClipboard(b.m_hWnd));
    EXPECT_TRUE(CloseClipboard());
    // The clipboard is left open on purpose of the check; TearDown closes it.
    EXPECT_TRUE(OpenClipboard(b.m_hWnd));
}

TEST_F(ClipboardTest, PrivateRecordSitsBesideTheText) {
    UINT fmt = RegisterClipboardFormat("PmSuiteRecord");
    EXPECT_GE(fmt, 0xC000u);
    // Names are compared without regard to case, so both spellings share one number.
    EXPECT_EQ(RegisterClipboardFormat("pmsuiterecord"), fmt);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    Probe w;
    ASSERT_TRUE(MakeTop(w));
    ASSERT_TRUE(OpenClipboard(w.m_hWnd));
    ASSERT_TRUE(EmptyClipboard());
    // The length is given because the record contains NULs, which would otherwise end it after its
    // first byte.
    const std::string record("\x01\x00\x00\x00\xFF\x7F\x00\x02", 8);
    ASSERT_TRUE(SetClipboardData(fmt, record));
    ASSERT_TRUE(SetClipboardText("600001"));
    EXPECT_EQ(GetClipboardData(fmt).value_or(""), record);
    EXPECT_EQ(GetClipboardText().value_or(""), "600001");
    // The text and the record must both survive side by side, but a number that no name was
    // registered for is refused.
    EXPECT_FALSE(SetClipboardData(fmt + 100, "x")) << "an unregistered format";
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(fmt));
    EXPECT_FALSE(GetClipboardData(fmt));
}

}  // namespace

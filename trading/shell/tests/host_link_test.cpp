// The link to the quotation client: the start command line, the state codes and the instrument
// codes taken only from the host.
#include "trading/shell/host_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/messages.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using namespace trading::shell;

// A refused line gives 0 for both values, never half a result: "12 5" loses its host along with
// the unknown mode, and "4" loses its mode because the host is absent. "1 0" is accepted with no
// host.
TEST(HostLinkTest, CommandLineGivesModeAndHost) {
    struct Case {
        const char* line;
        int mode;
        ui::HWND host;
    } cases[] = {
        {"4 1234", 4, 1234}, {"1 0", 1, 0}, {"\"/opt/Korvane\" 4 5", 0, 0},
        {"12 5", 0, 0},      {"", 0, 0},    {"4", 0, 0},
    };
    for (const Case& c : cases) {
        const StartMode m = ParseStartCommandLine(c.line);
        EXPECT_EQ(m.mode, c.mode) << c.line;
        EXPECT_EQ(m.host, c.host) << c.line;
    }
}

TEST(HostLinkTest, InstrumentCodesOnlyFromTheHostWithTheirTag) {
    const char code[] = {'A', 'U', '9', '9', '9', '9'};  // no terminator
    ui::COPYDATASTRUCT record;
    record.dwData = kInstrumentCodeTag;
    // The six bytes are the only bound of the text, so the reader must not look for a terminator.
    record.cbData = sizeof code;
    record.lpData = code;
    std::string got;
    EXPECT_TRUE(TakeInstrumentCode(77, 77, record, &got));
    EXPECT_EQ(got, "AU9999");
    EXPECT_FALSE(TakeInstrumentCode(77, 78, record, &got));  // another window
    // Equal handles are not enough, since 0 and 0 match too.
    EXPECT_FALSE(TakeInstrumentCode(0, 0, record, &got));    // no host
    // The tag of the codes sent to the host does not pass as an instrument code.
    record.dwData = kHostCodeTag;
    EXPECT_FALSE(TakeInstrumentCode(77, 77, record, &got));
    // The right tag is restored, so only the control character can cause the refusal below.
    record.dwData = kInstrumentCodeTag;
    const char odd[] = "AU\x01";
    record.lpData = odd;
    record.cbData = 3;
    EXPECT_FALSE(TakeInstrumentCode(77, 77, record, &got));
}

// A stand-in host window that records the codes it is told.
class HostProbe : public ui::Window {
  public:
    std::vector<std::string> texts;
    std::vector<std::uintptr_t> tags;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == ui::WM_COPYDATA) {
            const auto* r = ui::UnpackPtr<const ui::COPYDATASTRUCT>(l);
            // Copies by length while the message is handled, because a WM_COPYDATA record is valid
            // only during the call.
            texts.emplace_back(static_cast<const char*>(r->lpData), r->cbData);
            tags.push_back(r->dwData);
            // A nonzero result tells the sender that the record was taken.
            return 1;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

// The text is the sender's window and the code in decimal with one space between, so window 42
// with kLoggedIn gives "42 9997".
TEST(HostLinkTest, StateCodesAreSentAsOwnWindowAndCode) {
    ui::test::InitHeadless();
    HostProbe host;
    ASSERT_TRUE(host.CreateMessageOnly());
    EXPECT_TRUE(NotifyHost(0, 42, HostCode::kReady));  // no host: nothing
    EXPECT_TRUE(host.texts.empty());
    EXPECT_TRUE(NotifyHost(host.m_hWnd, 42, HostCode::kLoggedIn));
    EXPECT_TRUE(NotifyHost(host.m_hWnd, 42, HostCode::kReady));
    // Nothing is pumped before this check, so both records must have been delivered when
    // NotifyHost returned. The assertion also guards the indexing below.
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[0], "42 9997");
    EXPECT_EQ(host.texts[1], "42 9995");
    EXPECT_EQ(host.tags[0], kHostCodeTag);
    host.DestroyWindow();
}

}  // namespace

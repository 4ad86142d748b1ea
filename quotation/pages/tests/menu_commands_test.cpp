/*
 * Runs menu command texts such as "36;3" against a host that records what it is asked to do. A
 * table sets the host's answers for each text and lists the expected dialog, page and request.
 * RunMenuCommand asks the host for the active frame, then as needed for a selection, an index or a
 * page, and finally has the request shown in the target. The last test covers the real host's
 * selection dialog, which goes through an opener shared by the whole process.
 */
#include "pages/menu_commands.h"

#include <cstring>

#include "pages_fixture.h"

namespace pagestest {
namespace {

// The page frames as the command texts reach them: which dialog ran, which page opened and
// what the target was asked to show.
class RecordingCommandHost : public MenuCommandHost {
  public:
    ui::Window* ActivePageFrame() override { return frame; }
    // Stands in for the dialog. An instrument is written into the request only when the dialog is
    // confirmed, so a cancelled one leaves the request as it was.
    bool SelectInstruments(ui::Window* parent, int mode, StockSourceItem* request) override {
        EXPECT_EQ(parent, frame);
        dialogMode = mode;
        if (dialogOk) request->code = CodeInfo(0x6101, "AU9999");
        return dialogOk;
    }
    CViewCutPage* OpenPage(int pageId, bool top) override {
        // The request is noted even when no page is given back, so a case can show that a page was
        // asked for and the command stopped there.
        openedPage = pageId;
        openedTop = top;
        return pageFrames ? framePage : nullptr;
    }
    CViewCutPage* OpenPageByName(const std::string& name) override {
        openedName = name;
        return namedPage;
    }
    // Names a saved report page for the market; an empty name sends the command on to the standard
    // page. The check on the market word shows that it is already in the request at this point.
    std::string PageNameForCommand(int command, const StockSourceItem& request) override {
        EXPECT_EQ(command, 26201);
        EXPECT_EQ(request.markets[0], 0x1101);
        return savedReportPage;
    }
    std::optional<CodeInfo> IndexInstrument(int32_t kind) override {
        if (!hasIndex) return std::nullopt;
        // The kind goes into the low bits of the market word, on top of 0x6100.
        return CodeInfo(uint16_t(0x6100 | kind), "IDX");
    }
    CViewCutPage* StockPage(const CodeInfo& code) override {
        stockPageCode = code.GetCode();
        return stockPage;
    }
    void ShowInTarget(CViewCutPage* target, const StockSourceItem& request, bool requestData) override {
        // The target is kept as a pointer and never used here, while the request is copied so that
        // it can be checked after the command has returned.
        shownIn = target;
        shown = request;
        requested = requestData;
    }

    // These are the host's answers, set by a test before the command runs. The pages belong to the
    // test.
    ui::Window* frame = nullptr;
    bool dialogOk = true;
    bool pageFrames = true;
    bool hasIndex = true;
    std::string savedReportPage;
    CViewCutPage* framePage = nullptr;
    CViewCutPage* namedPage = nullptr;
    CViewCutPage* stockPage = nullptr;

    int dialogMode = 0;
    int openedPage = 0;
    bool openedTop = false;
    std::string openedName;
    // The starting value "-" tells a call that never came from a call with an empty code.
    std::string stockPageCode = "-";
    CViewCutPage* shownIn = nullptr;
    StockSourceItem shown;
    bool requested = false;
};

using MenuCommandsTest = PagesTest;

TEST_F(MenuCommandsTest, EachKindRunsItsDialogAndShowsTheRequestInItsPage) {
    CViewCutPage framePage(&content_), namedPage(&content_), stockPage(&content_);
    // The values double as indexes into the array of expected pages below, so the two orders must
    // match.
    enum Target { kNone, kFrame, kNamed, kStock };
    struct Case {
        const char* text;
        bool dialogOk;
        bool pageFrames;
        bool hasIndex;
        const char* savedReportPage;
        int dialogMode;
        int openedPage;
        bool openedTop;
        Target target;
        int32_t kind = 0;       // the request's parameter
        uint16_t market = 0;    // its market word
        const char* code = "";  // its instrument's characters
        bool requested = false;
    };
    // The number before the semicolon is the command and the one after it the parameter, which
    // some commands combine with bits of their own. "272;74" gives 0x100 with 74, which is 0x4A,
    // so 0x14A; "256;768" gives 0x8000 with 0x300, so 0x8300. A missing parameter has a default:
    // "96" alone gives 48. The opened page stays 0 where the request goes to a stock page or to a
    // saved page by name.
    const Case cases[] = {
        // The instrument chosen in the dialog is shown on its own stock page.
        {"36;3", true, true, true, "", 2048, 0, false, kStock, 3, 0, "AU9999", true},
        {"96", true, true, true, "", 2048, 0, false, kStock, 48, 0, "AU9999", true},
        {"105;9", true, true, true, "", 2048, 0, false, kStock, 0, 0, "AU9999", true},
        {"96;49", false, true, true, "", 2048, 0, false, kNone},
        // Information pages show what they have and ask for nothing.
        {"80;97", true, true, true, "", 0, 28491, false, kFrame, 97, 0, "", false},
        {"80;97", true, false, true, "", 0, 28491, false, kNone},
        // A saved report page of the market's naming comes first.
        {"130", true, true, true, "报价页", 4096, 0, false, kNamed, 0x8100, 0x1101, "AU9999", true},
        {"130;1", true, true, true, "", 4096, 26201, false, kFrame, 0x8001, 0x1101, "AU9999", true},
        {"130", false, true, true, "报价页", 4096, 0, false, kNone},
        {"132", true, true, true, "", 0, 29867, true, kFrame, 132, 0x1101, "", true},
        // The multi-instrument page lists the chosen block, so the instrument's characters go.
        {"256;768", true, true, true, "", 4096, 29867, true, kFrame, 0x8300, 0x1101, "", true},
        {"256", true, false, true, "", 4096, 29867, true, kNone},
        {"272;74", true, true, true, "", 4096, 29867, true, kFrame, 0x14A, 0x1101, "AU9999", true},
        {"272;64", true, true, true, "", 4096, 26201, false, kFrame, 0x140, 0x1101, "AU9999", true},
        // Index pages show the index of their kind.
        {"20", true, true, true, "", 0, 0, false, kStock, 0, 0, "IDX", true},
        {"20", true, true, false, "", 0, 0, false, kNone},
        {"114;768", true, true, true, "", 0, 0, false, kNone},
        {"", true, true, true, "", 0, 0, false, kNone},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps the records of one command out of the next. The three
        // pages can be shared because the host only passes their addresses around.
        RecordingCommandHost host;
        host.frame = Host();
        host.dialogOk = c.dialogOk;
        host.pageFrames = c.pageFrames;
        host.hasIndex = c.hasIndex;
        host.savedReportPage = c.savedReportPage;
        host.framePage = &framePage;
        host.namedPage = &namedPage;
        host.stockPage = &stockPage;
        const int answer = RunMenuCommand(c.text, host);
        // Names the command text in the failures of the checks that follow.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.dialogMode, c.dialogMode);
        EXPECT_EQ(host.openedPage, c.openedPage);
        EXPECT_EQ(host.openedTop, c.openedTop);
        EXPECT_EQ(host.openedName, c.target == kNamed ? std::string(c.savedReportPage) : std::string());
        CViewCutPage* const expected[] = {nullptr, &framePage, &namedPage, &stockPage};
        EXPECT_EQ(host.shownIn, expected[c.target]);
        EXPECT_EQ(answer, c.target == kNone ? 0 : 1);
        // Nothing was shown, so the recorded request still has its starting values and cannot be
        // compared.
        if (c.target == kNone) continue;
        EXPECT_EQ(host.shown.word, std::atoi(c.text));
        EXPECT_EQ(host.shown.kind, c.kind);
        EXPECT_EQ(host.shown.markets[0], c.market);
        EXPECT_EQ(host.shown.code.GetCode(), c.code);
        EXPECT_EQ(host.requested, c.requested);
        if (c.target == kStock) {
            // The stock page must be asked for with the same instrument that the request carries.
            EXPECT_EQ(host.stockPageCode, c.code);
        }
    }

    // Without an active page frame nothing is asked.
    RecordingCommandHost none;
    // A stock page is available, so the answer 0 comes from the missing frame alone.
    none.stockPage = &stockPage;
    EXPECT_EQ(RunMenuCommand("36;1", none), 0);
    EXPECT_EQ(none.dialogMode, 0);
    EXPECT_EQ(none.shownIn, nullptr);
}

TEST_F(MenuCommandsTest, TheSelectionDialogOpensThroughTheOpenerTheDialogsSet) {
    MenuCommandHost host;
    StockSourceItem request;
    // Without an opener the dialog counts as cancelled.
    SetInstrumentSelectionOpener(nullptr);
    EXPECT_FALSE(host.SelectInstruments(Host(), kSelectBlockMode, &request));

    ui::Window* parent = nullptr;
    int mode = 0;
    // The lambda refers to local variables of the test. The opener is therefore cleared at the
    // end; otherwise a later call would reach variables that no longer exist.
    SetInstrumentSelectionOpener([&](ui::Window* p, int m, StockSourceItem* r) {
        parent = p;
        mode = m;
        r->code = CodeInfo(0x6101, "AG(T+D");
        return true;
    });
    EXPECT_TRUE(host.SelectInstruments(Host(), kSelectInstrumentMode, &request));
    EXPECT_EQ(parent, Host());
    // 2048 is the value of kSelectInstrumentMode, the dialog mode expected for commands such as
    // "36;3".
    EXPECT_EQ(mode, 2048);
    EXPECT_EQ(request.code.GetCode(), "AG(T+D");
    SetInstrumentSelectionOpener(nullptr);
}

}  // namespace
}  // namespace pagestest

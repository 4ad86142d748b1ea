/*
 * Feeds hand-built answer packets, keys, wheel turns and mouse points to the finance page and
 * checks which records, figures and tips come of them. The fixture creates the page with a request
 * callback that keeps the packets and the last sequence number; an answer must carry that number,
 * so a test calls Page() before it builds one with sequence_. The other callbacks of the page
 * (export path, quote page, wizard text, instrument lookup) are replaced by lambdas over the
 * test's locals, which steer each case. The record parser, the reduction to year ends and the
 * request builder are also tested without a window.
 */
#include "pages/finance_page.h"

#include <cstring>
#include <set>

#include "formula/data_host.h"
#include "pages_fixture.h"
#include "base/file.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

// Builds a packet as the parser reads it: the head, then one record per date. A declared count of
// zero or more replaces the true one, so the head can promise more records than follow; -1 keeps
// the number of dates. Values differ by record and item: the second record (i = 1) has 1000 * 2 *
// 3 = 6000 for item 7.
std::vector<uint8_t> Answer(uint8_t sequence, const std::vector<int>& dates, int declared = -1) {
    QuoteRequestHead head;
    head.type = kFinanceRequestType;
    head.index = sequence;
    head.count = uint16_t(declared >= 0 ? declared : int(dates.size()));
    std::vector<uint8_t> bytes(sizeof head);
    std::memcpy(bytes.data(), &head, sizeof head);
    for (size_t i = 0; i < dates.size(); ++i) {
        FinanceAnswerRecord record;
        record.date = dates[i];
        for (int k = 0; k < kFinanceItemCount; ++k) record.values[k] = float(1000.0 * (i + 1) * (k % 5 + 1));
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof record);
    }
    return bytes;
}

// Reduces records to their dates, so a failed comparison prints the dates that differ.
std::vector<int> Dates(const std::vector<FinanceAnswerRecord>& records) {
    std::vector<int> dates;
    for (const FinanceAnswerRecord& r : records) dates.push_back(r.date);
    return dates;
}

TEST(FinanceRecords, OneReportPerYearAndShortAnswersRefused) {
    struct Case {
        std::vector<int> dates;
        std::vector<int> kept;
    };
    // The last report of each run stands for its year. In the first case 20010331 gives way to
    // 20011231, and 20020630 stays because no later report of 2002 follows.
    const Case cases[] = {
        {{20010331, 20011231, 20020630}, {20011231, 20020630}},
        {{20020630, 20021231, 20030331, 20030630}, {20021231, 20030630}},
        // An earlier year inside a run does not end it.
        {{20020630, 20011231, 20021231, 20030630}, {20021231, 20030630}},
        {{20050630}, {20050630}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Answer(1, c.dates);
        auto records = ParseFinanceAnswer(bytes.data(), bytes.size());
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(Dates(ReduceToYearEnds(*records)), c.kept);
    }
    std::string error;
    // One record follows a head that declares two, so the length does not bear out the count.
    const std::vector<uint8_t> shortAnswer = Answer(1, {20010331}, 2);
    EXPECT_FALSE(ParseFinanceAnswer(shortAnswer.data(), shortAnswer.size(), &error).has_value());
    EXPECT_FALSE(error.empty());
    // A head that declares no records is refused as well; the page never gets an empty list from
    // the parser.
    const std::vector<uint8_t> none = Answer(1, {}, 0);
    EXPECT_FALSE(ParseFinanceAnswer(none.data(), none.size()).has_value());
    EXPECT_FALSE(ParseFinanceAnswer(none.data(), 12).has_value());

    const std::vector<uint8_t> request = BuildFinanceRequest(CodeInfo(0x1101, "600000"), 7, 42);
    // An assertion rather than an expectation: a packet of another length ends the test before the
    // memcpy reads from it.
    ASSERT_EQ(request.size(), 28u);
    QuoteRequest sent;
    std::memcpy(&sent, request.data(), sizeof sent);
    EXPECT_EQ(sent.head.type, 0x0802);
    EXPECT_EQ(sent.head.index, 7);
    EXPECT_EQ(sent.head.count, 1);
    EXPECT_EQ(sent.code.GetCode(), "600000");
    EXPECT_STREQ(FinanceItem(38)->unit, "％");
    // An index without an item gives null, so callers have to test the pointer before they read
    // the unit.
    EXPECT_EQ(FinanceItem(40), nullptr);
}

class FinancePageTest : public PagesTest {
  protected:
    // Makes a new page showing 600000. The request callback is set before the stock because
    // setting the stock already sends a request, which leaves sent_ with one packet and sequence_
    // with its number.
    CQXGraphicFinancePage& Page() {
        page_ = std::make_unique<CQXGraphicFinancePage>();
        page_->sendRequest = [this](const std::vector<uint8_t>& packet, uint8_t sequence) {
            sent_.push_back(packet);
            sequence_ = sequence;
            return true;
        };
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_TRUE(page_->Create(Host(), ui::Rect(0, 0, 600, 400), 8));
        StockUserInfo stock;
        stock.codeInfo = CodeInfo(0x1101, "600000");
        std::strcpy(stock.name, "浦发银行");
        page_->SetFinanceStock(&stock);
        return *page_;
    }
    void TearDown() override {
        // The page goes first, while the host window it was created in and the members its
        // callback writes to are still there.
        page_.reset();
        PagesTest::TearDown();
    }
    std::unique_ptr<CQXGraphicFinancePage> page_;
    std::vector<std::vector<uint8_t>> sent_;
    // The number of the latest request, which an answer must repeat to be taken.
    uint8_t sequence_ = 0;
};

TEST_F(FinancePageTest, TheAnswerOfItsRequestFillsTheFigures) {
    CQXGraphicFinancePage& page = Page();
    ASSERT_EQ(sent_.size(), 1u);
    // Another request's answer is ignored; its own replaces the records.
    const std::vector<uint8_t> other = Answer(uint8_t(sequence_ + 1), {20011231});
    EXPECT_FALSE(page.HandleAnswer(other.data(), other.size()));
    // The right sequence number this time. Three reports go in and two remain, as the page keeps
    // only year ends.
    const std::vector<uint8_t> own = Answer(sequence_, {20010331, 20011231, 20020630});
    ASSERT_TRUE(page.HandleAnswer(own.data(), own.size()));
    EXPECT_EQ(Dates(page.Records()), (std::vector<int>{20011231, 20020630}));
    // A short answer keeps what is shown.
    const std::vector<uint8_t> truncated = Answer(sequence_, {20030630}, 3);
    EXPECT_FALSE(page.HandleAnswer(truncated.data(), truncated.size()));
    EXPECT_EQ(page.Records().size(), 2u);
    ASSERT_EQ(page.Figures().size(), 3u);
    EXPECT_EQ(page.FigureTitle(page.Figures()[0]), "应收款");
    EXPECT_EQ(page.FigureTitle(page.Figures()[2]), "利润总额");
    // Pending messages are handled before the window is drawn. The picture is only saved for
    // viewing; nothing compares it.
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page.m_hWnd), PicturePath("finance_page"));
}

TEST_F(FinancePageTest, ScrollingMovesThroughTheItems) {
    CQXGraphicFinancePage& page = Page();
    struct Step {
        ui::UINT key;
        int first;
        const char* title;
    };
    // The steps run on one page, each from where the last one ended: a page is three items, so 0
    // goes to 3, up to 2, and page up stops at 0 instead of -1. At 18 the down key has no further
    // effect.
    const Step steps[] = {{ui::VK_NEXT, 3, "主营利润"}, {ui::VK_UP, 2, "利润总额"},
                          {ui::VK_PRIOR, 0, "应收款"},  {ui::VK_END, 18, "长期负债"},
                          {ui::VK_DOWN, 18, "长期负债"}, {ui::VK_HOME, 0, "应收款"}};
    for (const Step& s : steps) {
        page.SendMessage(ui::WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(page.FirstItem(), s.first) << s.key;
        EXPECT_EQ(page.FigureTitle(page.Figures()[0]), s.title) << s.key;
    }
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_END, 0);
    // With item 18 first, the second and third figures lie past the last item and have empty
    // titles.
    EXPECT_EQ(page.FigureTitle(page.Figures()[1]), "");
    EXPECT_EQ(page.FigureTitle(page.Figures()[2]), "");
    // A wheel of -240 pages down twice.
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_HOME, 0);
    // The wheel delta is a signed number in the high word; the casts keep its bits, so -240
    // travels as 0xFF10. Two notches of three items lead from 0 to 6.
    page.SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, uint16_t(int16_t(-240))), 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(page.FirstItem(), 6);
    // A thumb position of 40 is past the end and is held at 18, the same limit the End key
    // reaches.
    page.SendMessage(ui::WM_VSCROLL, ui::MAKEWPARAM(ui::SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(page.FirstItem(), 18);
}

TEST_F(FinancePageTest, TheWheelGoesOnToThePageWithoutTurningTheFiguresTwice) {
    // The page's cell holds a grid, which its own wheel handling would move a line a notch.
    CViewCutPage* cell = TopPage();
    ASSERT_TRUE(cell->ShowTable(0, StockSourceItem(), "CViewReport"));
    auto* grid = dynamic_cast<CQXGridCtrl*>(cell->GetTable()->GetWindow());
    ASSERT_NE(grid, nullptr);
    grid->SetFocusCell(1, 1);
    // Not the fixture's page: this one must be a child of the cell with the grid, so that a wheel
    // message it passes on arrives there.
    CQXGraphicFinancePage page;
    ASSERT_TRUE(page.Create(cell, ui::Rect(0, 0, 600, 400), 9));
    ui::Rect rect;
    page.GetWindowRect(&rect);
    // Wheel messages carry screen coordinates, hence the window's screen rectangle; the point lies
    // inside the page.
    const ui::LPARAM over = ui::MAKELPARAM(uint16_t(rect.left + 20), uint16_t(rect.top + 60));

    struct Turn {
        ui::Window* to;
        int16_t delta;
        int first;    // the figures' first item afterwards
        int gridRow;  // the grid's focus row afterwards
    };
    // The turns build on each other. The figures go 0, 6, 3 and stay at 3 when the cell itself is
    // turned, which moves the grid's focus from row 1 to 3, a row for each notch.
    const Turn turns[] = {
        // Two page downs of the figures; the page goes on without moving its grid.
        {&page, -240, 6, 1},
        {&page, 120, 3, 1},
        // The page's own wheel does move its grid.
        {cell, -240, 3, 3},
    };
    for (const Turn& t : turns) {
        t.to->SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, uint16_t(t.delta)), over);
        ui::test::PumpUntilIdle(200);
        EXPECT_EQ(page.FirstItem(), t.first) << t.delta;
        EXPECT_EQ(grid->GetFocusCell().row, t.gridRow) << t.delta;
    }
    page.DestroyWindow();
}

TEST_F(FinancePageTest, TipsNameTheItemAndTheBarUnderTheMouse) {
    CQXGraphicFinancePage& page = Page();
    const std::vector<uint8_t> own = Answer(sequence_, {20011231, 20021231});
    ASSERT_TRUE(page.HandleAnswer(own.data(), own.size()));
    const ui::Rect figure = page.Figures()[0].rect;
    std::set<std::string> tips;
    // Samples the figure at every second pixel; the set folds the many equal tips into one entry
    // each.
    for (int y = figure.top; y < figure.bottom; y += 2)
        for (int x = figure.left; x < figure.right; x += 2) tips.insert(page.GetTipText({x, y}));
    // The item alone off the bars, the date and value of each bar on it.
    EXPECT_TRUE(tips.count("应收款"));
    std::set<std::string> bars;
    for (const std::string& t : tips)
        if (t.find("日期") != std::string::npos) bars.insert(t);
    ASSERT_EQ(bars.size(), 2u);
    // The tips differ first in the date, so the set puts the 2001 bar in front. Searching
    // backwards from position 0 tests for a prefix, which leaves the formatted value unchecked.
    EXPECT_EQ(bars.begin()->rfind("应收款  日期：20011231  数据：", 0), 0u) << *bars.begin();
    // Above the figures (the title strip) there is no tip.
    EXPECT_EQ(page.GetTipText({5, 2}), "");
}

// A quote page that keeps the keys it gets.
class KeptKeysPage : public CViewCutPage {
  public:
    using CViewCutPage::CViewCutPage;
    // Key presses end here and do not reach the quote page's own handling, so the test sees just
    // what was passed on. Other messages go to the base class.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message != ui::WM_KEYDOWN) return CViewCutPage::WindowProc(message, wParam, lParam);
        keys.push_back(int(wParam));
        return 0;
    }
    std::vector<int> keys;
};

TEST_F(FinancePageTest, WizardNumbersAreTheQuotePagesKeysAndOtherEntriesInstruments) {
    CQXGraphicFinancePage& page = Page();
    KeptKeysPage quote(&content_);
    ASSERT_TRUE(quote.CreatePage(Host(), ui::Rect(0, 0, 100, 100), 0xE902));
    int opened = 0;
    page.openQuotePage = [&]() -> CViewCutPage* {
        ++opened;
        return &quote;
    };
    std::string wizard;
    // Captured by reference: assigning to wizard changes what the page reads at the next key.
    page.wizardText = [&] { return wizard; };
    StockUserInfo other;
    other.codeInfo = CodeInfo(0x1101, "600001");
    page.findInstrument = [&](const std::string& text) { return text == "600001" ? &other : nullptr; };
    struct Case {
        const char* text;
        ui::UINT key;
        int answer;
        int sent;  // the key the quote page got, 0 none
    };
    // The leading zero matters: 03 reaches the quote page as F3, while 3 is answered 0 and sends
    // nothing. 06 has no key either.
    const Case cases[] = {
        {"03", ui::VK_RETURN, 1, ui::VK_F3}, {"04", ui::VK_RETURN, 1, ui::VK_F4},
        {"05", ui::VK_RETURN, 1, ui::VK_F5}, {"3", ui::VK_RETURN, 0, 0},
        {"4", ui::VK_RETURN, 0, 0},          {"5", ui::VK_RETURN, 0, 0},
        {"06", ui::VK_RETURN, 0, 0},         {"", ui::VK_F10, 0, 0},
    };
    for (const Case& c : cases) {
        wizard = c.text;
        quote.keys.clear();
        EXPECT_EQ(page.HandleKey(c.key, 0x1000, 0), c.answer) << c.text;
        EXPECT_EQ(quote.keys, c.sent ? std::vector<int>{c.sent} : std::vector<int>{}) << c.text;
    }
    // The quote page was opened just for 03, 04 and 05; the entries answered 0 did not ask for it.
    EXPECT_EQ(opened, 3);
    // F2 without the wizard goes the same way.
    quote.keys.clear();
    EXPECT_EQ(page.HandleKey(ui::VK_F2, 1, 0), 1);
    EXPECT_EQ(quote.keys, std::vector<int>{ui::VK_F2});

    // Another entry is an instrument: its figures are asked for; an unknown one changes nothing.
    const size_t before = sent_.size();
    wizard = "600001";
    EXPECT_EQ(page.HandleKey(ui::VK_RETURN, 0x1000, 0), 1);
    EXPECT_EQ(page.GetFinanceStock()->codeInfo, other.codeInfo);
    EXPECT_EQ(sent_.size(), before + 1);
    // An unknown entry is still answered 1, though the stock stays.
    wizard = "999999";
    EXPECT_EQ(page.HandleKey(ui::VK_RETURN, 0x1000, 0), 1);
    EXPECT_EQ(page.GetFinanceStock()->codeInfo, other.codeInfo);
    quote.DestroyWindow();
}

TEST_F(FinancePageTest, ThePictureIsWrittenOnlyAfterTheConfirmation) {
    CQXGraphicFinancePage& page = Page();
    const std::vector<uint8_t> own = Answer(sequence_, {20011231, 20021231});
    ASSERT_TRUE(page.HandleAnswer(own.data(), own.size()));
    const std::string path = native_ + "/finance.bmp";
    std::string chosen = path;
    // Stands in for the file dialog; an empty path counts as cancelled.
    page.chooseExportPath = [&](std::string* p) {
        *p = chosen;
        return !chosen.empty();
    };
    std::vector<std::string> asked;
    int answer = ui::IDNO;
    // Answers the message boxes without showing them and keeps their texts in order.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        asked.push_back(call.text);
        return answer;
    });
    EXPECT_EQ(page.ExportToFile(), 0);
    EXPECT_FALSE(base::File::Exists(path));
    answer = ui::IDYES;
    EXPECT_EQ(page.ExportToFile(), 1);
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The file exists from the export before, so this time the question is about overwriting it.
    EXPECT_EQ(page.ExportToFile(), 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "确定输出文件到：" + path + "吗？");
    EXPECT_EQ(asked[2], "文件：" + path + "已存在，确定要覆盖吗？");
    // A cancelled dialog asks nothing.
    chosen.clear();
    EXPECT_EQ(page.ExportToFile(), 0);
    EXPECT_EQ(asked.size(), 3u);
    // The hook refers to locals of this test and must be gone before they are.
    ui::test::SetMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace pagestest

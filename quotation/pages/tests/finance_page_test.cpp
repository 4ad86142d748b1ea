#include "pages/finance_page.h"

#include <cstring>

#include "formula/data_host.h"
#include "pages_fixture.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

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
    const std::vector<uint8_t> shortAnswer = Answer(1, {20010331}, 2);
    EXPECT_FALSE(ParseFinanceAnswer(shortAnswer.data(), shortAnswer.size(), &error).has_value());
    EXPECT_FALSE(error.empty());
    const std::vector<uint8_t> none = Answer(1, {}, 0);
    EXPECT_FALSE(ParseFinanceAnswer(none.data(), none.size()).has_value());
    EXPECT_FALSE(ParseFinanceAnswer(none.data(), 12).has_value());

    const std::vector<uint8_t> request = BuildFinanceRequest(CodeInfo(0x1101, "600000"), 7, 42);
    ASSERT_EQ(request.size(), 28u);
    QuoteRequest sent;
    std::memcpy(&sent, request.data(), sizeof sent);
    EXPECT_EQ(sent.head.type, 0x0802);
    EXPECT_EQ(sent.head.index, 7);
    EXPECT_EQ(sent.head.count, 1);
    EXPECT_EQ(sent.code.GetCode(), "600000");
    EXPECT_STREQ(FinanceItem(38)->unit, "％");
    EXPECT_EQ(FinanceItem(40), nullptr);
}

class FinancePageTest : public PagesTest {
  protected:
    CQXGraphicFinancePage& Page() {
        page_ = std::make_unique<CQXGraphicFinancePage>();
        page_->sendRequest = [this](const std::vector<uint8_t>& packet, uint8_t sequence) {
            sent_.push_back(packet);
            sequence_ = sequence;
            return true;
        };
        EXPECT_TRUE(page_->Create(Host(), ui::Rect(0, 0, 600, 400), 8));
        StockUserInfo stock;
        stock.codeInfo = CodeInfo(0x1101, "600000");
        std::strcpy(stock.name, "浦发银行");
        page_->SetFinanceStock(&stock);
        return *page_;
    }
    void TearDown() override {
        page_.reset();
        PagesTest::TearDown();
    }
    std::unique_ptr<CQXGraphicFinancePage> page_;
    std::vector<std::vector<uint8_t>> sent_;
    uint8_t sequence_ = 0;
};

TEST_F(FinancePageTest, TheAnswerOfItsRequestFillsTheFigures) {
    CQXGraphicFinancePage& page = Page();
    ASSERT_EQ(sent_.size(), 1u);
    // Another request's answer is ignored; its own replaces the records.
    const std::vector<uint8_t> other = Answer(uint8_t(sequence_ + 1), {20011231});
    EXPECT_FALSE(page.HandleAnswer(other.data(), other.size()));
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
    const Step steps[] = {{ui::VK_NEXT, 3, "主营利润"}, {ui::VK_UP, 2, "利润总额"},
                          {ui::VK_PRIOR, 0, "应收款"},  {ui::VK_END, 18, "长期负债"},
                          {ui::VK_DOWN, 18, "长期负债"}, {ui::VK_HOME, 0, "应收款"}};
    for (const Step& s : steps) {
        page.SendMessage(ui::WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(page.FirstItem(), s.first) << s.key;
        EXPECT_EQ(page.FigureTitle(page.Figures()[0]), s.title) << s.key;
    }
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_END, 0);
    EXPECT_EQ(page.FigureTitle(page.Figures()[1]), "");
    EXPECT_EQ(page.FigureTitle(page.Figures()[2]), "");
    // A wheel of -240 pages down twice.
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_HOME, 0);
    page.SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, uint16_t(int16_t(-240))), 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(page.FirstItem(), 6);
    page.SendMessage(ui::WM_VSCROLL, ui::MAKEWPARAM(ui::SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(page.FirstItem(), 18);
}

}  // namespace
}  // namespace pagestest

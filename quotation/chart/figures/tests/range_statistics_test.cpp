// The statistics dialog of a run of records as the pane fills it: the selection's values by
// position, the amount's units, the date pickers' range and what a range that shows nothing
// leaves behind.
#include <gtest/gtest.h>

#include <array>

#include "base/text.h"
#include "chart/frame_host.h"
#include "figures/tech_kline.h"
#include "figures_test_env.h"
#include "kline_page.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace figures_test {
namespace {

// A stand-in for the statistics dialog: 20 captioned text windows and two date pickers, in the
// positions the pane writes.
class StatisticsDialog {
  public:
    // The pane addresses windows by position alone, so the order of handles_ is what matters: text
    // windows first, each at its own index, then the two pickers from kStatisticsStartPicker. The
    // captions serve only the saved picture.
    StatisticsDialog() {
        static const char* const kCaptions[kStatisticsTextWindows] = {
            "开盘价", "最高价", "最低价", "收盘价", "成交量", "成交额", "流通盘",
            "涨跌幅%", "振幅%", "涨跌", "均价", "成交均价", "换手率", "起始日",
            "最高日", "最低日", "结束日", "", "", ""};
        EXPECT_TRUE(host_.CreateEx(0, nullptr, "阶段统计", ui::WS_POPUP | ui::WS_VISIBLE, 40, 40, 420, 300, 0, 0));
        for (int i = 0; i < kStatisticsTextWindows; ++i) {
            // Positions 0 to 9 fill the left column and the others the right one: position 13 is
            // column 1, row 3, with its label at x = 12 + 204 = 216 and y = 10 + 72 = 82.
            const int column = i < 10 ? 0 : 1, row = i % 10;
            const ui::Rect label(12 + column * 204, 10 + row * 24, 82 + column * 204, 30 + row * 24);
            // The count window has no label and takes a wide line of its own at the bottom, beside
            // the pickers.
            if (i != kCountWindow) {
                labels_[size_t(i)].Create(kCaptions[i], ui::WS_CHILD | ui::WS_VISIBLE, label, &host_);
                texts_[size_t(i)].Create("", ui::WS_CHILD | ui::WS_VISIBLE,
                                         ui::Rect(label.right + 4, label.top, label.right + 120, label.bottom), &host_);
            } else {
                texts_[size_t(i)].Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(12, 252, 200, 272), &host_);
            }
            handles_[size_t(i)] = texts_[size_t(i)].m_hWnd;
        }
        for (int i = 0; i < 2; ++i) {
            pickers_[size_t(i)].Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::DTS_SHORTDATEFORMAT,
                                       ui::Rect(216 + i * 100, 250, 310 + i * 100, 274), &host_, 100 + i);
            handles_[size_t(kStatisticsStartPicker + i)] = pickers_[size_t(i)].m_hWnd;
        }
    }
    // Runs before the members are destroyed, so the host window goes while the child objects still
    // exist.
    ~StatisticsDialog() { host_.DestroyWindow(); }

    // The list points into handles_, so it must not be used after the dialog is gone.
    StatisticsWindowList List() const { return {handles_.data(), int(handles_.size())}; }
    std::string Text(int position) const { return texts_[size_t(position)].GetWindowText(); }
    void SetDates(int from, int to) {
        for (int i = 0; i < 2; ++i) {
            const int d = i ? to : from;
            // Splits a yyyymmdd number: 20060517 gives 2006, then 200605 % 100 = 5, then 17. The
            // weekday is left at 0.
            ui::SYSTEMTIME t{uint16_t(d / 10000), uint16_t(d / 100 % 100), 0, uint16_t(d % 100), 0, 0, 0, 0};
            pickers_[size_t(i)].SetTime(&t);
        }
    }
    // Joins the picker's fields back into yyyymmdd, the reverse of SetDates, so results compare
    // directly with a record's date.
    int Date(int picker) const {
        ui::SYSTEMTIME t;
        pickers_[size_t(picker)].GetTime(&t);
        return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
    }
    ui::HWND Hwnd() const { return host_.m_hWnd; }

    static constexpr int kCountWindow = 19;

  private:
    ui::Window host_;
    std::array<ui::Static, kStatisticsTextWindows> labels_, texts_;
    std::array<ui::DateTimeCtrl, 2> pickers_;
    std::array<ui::HWND, 22> handles_{};
};

std::string IsoDate(uint32_t d) { return base::Format("%04u-%02u-%02u", d / 10000, d / 100 % 100, d % 100); }

class RangeStatisticsTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        page_.View().SetFrame(&frame_);
    }
    void TearDown() override {
        // Detaches the frame while both it and the page still exist.
        page_.View().SetFrame(nullptr);
        FiguresTest::TearDown();
    }
    void Show(const std::vector<StockDay>& bars) { page_.SetBars(bars); }
    CDrawTechKLine* Pane() { return page_.Pane(0); }

    CQXBaseMainFrame frame_;
    KLinePage page_{652, 300, {{"KLINE", 0}}, 6};
};

TEST_F(RangeStatisticsTest, ASelectionOfTenRecordsFillsTheDialog) {
    const std::vector<StockDay> bars = GoldBars(100);
    Show(bars);
    // The first number is the count of records and the run ends at the second plus one: 10 and 87
    // select 88 - 10 + 1 = 79 up to 88, both included.
    Pane()->GetZoomBlock().first = 10;
    Pane()->GetZoomBlock().second = 87;  // the block keeps the last index - 2
    StatisticsDialog dialog;
    EXPECT_EQ(Pane()->FillSelectionStatistics(dialog.List()), 0);
    // Lets the windows handle their pending messages before the picture is taken.
    ui::test::PumpUntilIdle();
    ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(dialog.Hwnd()), OutPath("range_statistics.png")));

    EXPECT_EQ(dialog.Text(19), "共10组数据");
    // Prices are whole thousandths, so dividing by 1000.0 keeps the fraction that an integer
    // division would drop.
    EXPECT_EQ(dialog.Text(0), base::Format("%.2f", bars[79].open / 1000.0));
    EXPECT_EQ(dialog.Text(3), base::Format("%.2f", bars[88].close / 1000.0));
    EXPECT_EQ(dialog.Text(13), IsoDate(bars[79].date));
    EXPECT_EQ(dialog.Text(16), IsoDate(bars[88].date));
    int highest = 79;
    double volume = 0, closes = 0;
    for (int i = 79; i <= 88; ++i) {
        // The strict comparison keeps the earliest record when highs are equal, which decides the
        // date expected in window 14.
        if (bars[size_t(i)].high > bars[size_t(highest)].high) highest = i;
        volume += bars[size_t(i)].volume;
        closes += bars[size_t(i)].close;
    }
    EXPECT_EQ(dialog.Text(1), base::Format("%.2f", bars[size_t(highest)].high / 1000.0));
    EXPECT_EQ(dialog.Text(14), IsoDate(bars[size_t(highest)].date));
    EXPECT_EQ(dialog.Text(4), base::Format("%.0f", volume));
    // The plain mean of the ten closes, not weighted by volume.
    EXPECT_EQ(dialog.Text(10), base::Format("%.2f", closes / 10 / 1000.0));
    // The change is measured from the open of the first record to the close of the last, not from
    // the close before the run.
    const double change = double(bars[88].close - bars[79].open) * 100 / bars[79].open;
    EXPECT_EQ(dialog.Text(7), base::Format("%.2f", change));
    // No circulating shares: neither shares nor turnover.
    EXPECT_EQ(dialog.Text(6), "");
    EXPECT_EQ(dialog.Text(12), "");
    // Filling from a selection also moves both pickers to the run's first and last day.
    EXPECT_EQ(dialog.Date(0), int(bars[79].date));
    EXPECT_EQ(dialog.Date(1), int(bars[88].date));

    // An empty selection writes nothing.
    StatisticsDialog untouched;
    // A count of 0 selects nothing. A second dialog is used because the first one still holds its
    // texts.
    Pane()->GetZoomBlock().first = 0;
    Pane()->FillSelectionStatistics(untouched.List());
    EXPECT_EQ(untouched.Text(19), "");
}

TEST_F(RangeStatisticsTest, AmountsInTheirUnits) {
    std::vector<StockDay> bars = GoldBars(20);
    struct Case {
        int32_t amount;
        const char* selection;
        const char* dateRange;
    };
    // Amounts are in thousands: 300000 is 300 million, shown as 3.00亿, and 4000 is 4 million,
    // shown as 400万. Only in this smallest unit do the two ways of filling differ, the date range
    // leaving out the decimals.
    for (const Case& c : {Case{250000000, "2.50千亿", "2.50千亿"}, Case{300000, "3.00亿", "3.00亿"},
                          Case{4000, "400.00万", "400万"}}) {
        SCOPED_TRACE(c.amount);
        bars[10].amount = c.amount;
        Show(bars);
        // One record ending at 9 + 1 selects just record 10, whose amount was changed above.
        Pane()->GetZoomBlock().first = 1;
        Pane()->GetZoomBlock().second = 9;
        StatisticsDialog dialog;
        Pane()->FillSelectionStatistics(dialog.List());
        EXPECT_EQ(dialog.Text(5), c.selection);
        // Equal dates in both pickers still make a range of one record, since both ends are
        // included.
        dialog.SetDates(int(bars[10].date), int(bars[10].date));
        Pane()->FillDateRangeStatistics(dialog.List());
        EXPECT_EQ(dialog.Text(19), "共1组数据");
        EXPECT_EQ(dialog.Text(5), c.dateRange);
    }
}

TEST_F(RangeStatisticsTest, DateRangesThatShowNothing) {
    const std::vector<StockDay> bars = GoldBars(300);
    Show(bars);
    // Scrolled back: the visible run ends 100 records before the last.
    Pane()->SetFirstVisible(&page_.View(), 200 - Pane()->GetVisibleCount());
    ASSERT_EQ(Pane()->GetVisibleEnd(), 200);
    StatisticsDialog dialog;
    // Records 5 to 20 with both ends included are 20 - 5 + 1 = 16.
    dialog.SetDates(int(bars[5].date), int(bars[20].date));
    Pane()->FillDateRangeStatistics(dialog.List());
    EXPECT_EQ(dialog.Text(19), "共16组数据");
    // Makes sure there is text to clear, or the empty windows checked next would prove nothing.
    ASSERT_NE(dialog.Text(0), "");
    // A start after the visible end, or an end before the start, clears every text window.
    dialog.SetDates(int(bars[210].date), int(bars[220].date));
    Pane()->FillDateRangeStatistics(dialog.List());
    for (int i = 0; i < kStatisticsTextWindows; ++i) EXPECT_EQ(dialog.Text(i), "") << i;
    // Fills the windows again first, so that the reversed range has something to clear.
    dialog.SetDates(int(bars[5].date), int(bars[20].date));
    Pane()->FillDateRangeStatistics(dialog.List());
    dialog.SetDates(int(bars[30].date), int(bars[10].date));
    Pane()->FillDateRangeStatistics(dialog.List());
    EXPECT_EQ(dialog.Text(19), "");
    // Without a page frame only the count is written.
    page_.View().SetFrame(nullptr);
    // A fresh dialog, so an empty price window means that it was not written rather than cleared.
    StatisticsDialog noFrame;
    noFrame.SetDates(int(bars[5].date), int(bars[9].date));
    Pane()->FillDateRangeStatistics(noFrame.List());
    EXPECT_EQ(noFrame.Text(19), "共5组数据");
    EXPECT_EQ(noFrame.Text(0), "");
}

}  // namespace
}  // namespace figures_test

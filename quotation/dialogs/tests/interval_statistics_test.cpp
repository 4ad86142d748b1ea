/*
 * Checks the interval statistics from the bottom up: quantity texts, figures over day bars,
 * figures over a day's ticks, the pie layout, the tick request and answer bytes, and finally the
 * dialog in both its forms. Bars and ticks hold prices as whole units, which the instrument's
 * price unit turns into texts. The dialog tests register a callback before DoModal, because
 * DoModal blocks; the callback collects texts and then closes the dialog, and the expectations on
 * them follow. The tick fixtures are shared: the same four ticks feed the pure computation and the
 * answer sent to the dialog.
 */
#include "dialogs/interval_statistics.h"

#include <cstring>

#include "calculators_fixture.h"
#include "common/comm_binding.h"
#include "common/finance_data.h"
#include "dialogs/interval_statistics_dialog.h"
#include "shell/messages.h"
#include "ui/controls.h"
#include "ui/keys.h"

namespace calctest {
namespace {

TEST(QuantityTexts, MatchHandComputations) {
    struct Case {
        // A volume stands for v times k, so 5 with k = 1 is 5 and 3 with k = 1000 is 3000.
        int32_t v, k;
        QuantityKind kind;
        const char* text;
        // Taken back from the two decimals shown, not from the input, so finer digits are lost:
        // 123456789 shows 1.23亿 and comes back as 123000000.
        double value;
    };
    const Case cases[] = {
        // 1234567 / 10000 = 123.4567 -> 123.46万, scaled back 12346 x 10000 / 100.
        {1234567, 1, QuantityKind::kVolume, "123.46万", 1234600},
        {5, 1, QuantityKind::kVolume, "5", 5},
        {123456789, 1, QuantityKind::kVolume, "1.23亿", 123000000},
        // Held in thousands: 5000 / (10000 / 1000) = 500 万; 3 x 1000 = 3000.
        {5000, 1000, QuantityKind::kVolume, "500.00万", 5000000},
        {3, 1000, QuantityKind::kVolume, "3000", 3000},
        // Amounts in thousands of yuan: 234567 / 100000 = 2.34567 亿; 7 x 1000 = 7000.
        {234567, 1, QuantityKind::kAmount, "2.35亿", 235000000},
        {7, 1, QuantityKind::kAmount, "7000.00", 7000},
        {1800, 1, QuantityKind::kAmount, "180.00万", 1800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QuantityText q = FormatQuantity(c.v, c.k, c.kind);
        EXPECT_EQ(q.text, c.text);
        EXPECT_DOUBLE_EQ(q.value, c.value);
    }
}

// Prices are whole price units (1020 is 10.20 at 100 units) and the amount is in thousands of
// yuan.
StockDay Bar(uint32_t date, int32_t open, int32_t high, int32_t low, int32_t close, int32_t amount, uint32_t volume) {
    StockDay d;
    d.date = date;
    d.open = open;
    d.high = high;
    d.low = low;
    d.close = close;
    d.amount = amount;
    d.volume = volume;
    return d;
}

StatisticsInstrument Gold() {
    StatisticsInstrument in;
    in.market = 0x6101;
    in.priceUnit = 100;
    in.decimals = 2;
    // The average price needs the lot size: 1800 thousand yuan over 6000 lots of 100 is 1800000 /
    // 600000 = 3.00.
    in.lotSize = 100;
    return in;
}

TEST(BarStatisticsOfARange, MatchHandComputations) {
    const StockDay bars[] = {Bar(20261201, 1000, 1100, 950, 1020, 500, 1000),
                             Bar(20261202, 1020, 1080, 990, 1040, 600, 2000),
                             Bar(20261203, 1040, 1120, 1000, 1050, 700, 3000)};
    // The whole series: 3 bars; V 6000, A 1800; average (1800 / 100) / (6000 / 1000) = 3;
    // change 1050 - 1000 = 50 units = 0.50 (5.00 %); amplitude 1120 - 950 = 1.70 (170 x 100 / 950).
    BarStatistics whole = ComputeBarStatistics(bars, 3, 0, 0, Gold());
    EXPECT_EQ(whole.countText, "3个");
    // In order: first open, highest, lowest, last close, volume, amount, average price, change,
    // amplitude, turnover. The change is measured from the first bar's open and the amplitude's
    // percentage from the lowest price.
    EXPECT_EQ(whole.texts, (std::array<std::string, 10>{"10.00", "11.20", "9.50", "10.50", "6000", "180.00万", "3.00",
                                                          "0.50(5.00%)", "1.70(17.89%)", ""}));
    // One day.
    BarStatistics one = ComputeBarStatistics(bars, 3, 20261202, 20261202, Gold());
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.texts[0], "10.20");
    EXPECT_EQ(one.texts[3], "10.40");
    // A range that holds no bar shows no extremes.
    BarStatistics none = ComputeBarStatistics(bars, 3, 20261202, 20261201, Gold());
    EXPECT_EQ(none.countText, "0个");
    EXPECT_EQ(none.texts[1], "0.00");
    EXPECT_EQ(none.texts[2], "0.00");
}

TEST(BarStatisticsOfARange, AVolumeThatWouldWrapIsHeldInThousands) {
    // Each volume fits a signed 32-bit integer by itself; it is the sum that does not, and
    // FormatQuantity takes an int32_t.
    const StockDay bars[] = {Bar(20261201, 1000, 1000, 1000, 1000, 0, 2000000000u),
                             Bar(20261202, 1000, 1000, 1000, 1000, 0, 2000000000u)};
    // 2e9 + 2e9 passes 2^31 - 1: 2000000 + 2000000 thousands = 40 亿.
    const BarStatistics s = ComputeBarStatistics(bars, 2, 0, 0, Gold());
    EXPECT_EQ(s.texts[4], "40.00亿");
    // Index instruments show neither the average price nor the turnover.
    StatisticsInstrument index = Gold();
    index.isIndex = true;
    // A share base is given, so the empty texts below cannot be put down to a missing one.
    index.shareBase = 1e6;
    EXPECT_EQ(ComputeBarStatistics(bars, 2, 0, 0, index).texts[6], "");
    EXPECT_EQ(ComputeBarStatistics(bars, 2, 0, 0, index).texts[9], "");
}

TickStatisticsInput TickInput() {
    TickStatisticsInput in;
    in.instrument = Gold();
    in.instrument.lotSize = 1;
    // In lots, and compared with a tick's own volume: of the ticks below, 600 and 800 count as
    // big, 100 and 300 do not.
    in.threshold = 500;
    in.openHhmm = 930;
    in.closeHhmm = 1500;
    in.tradingMinutes = 240;
    in.month = 12;
    in.day = 28;
    return in;
}

// The fields are the minute from the opening, the price, the running volume and the direction
// price. A tick's own volume is the difference from the tick before, 700 - 100 = 600 for the
// second. In these rows a direction price equal to the price means bought, one below it sold, and
// 0 no direction.
const std::vector<TickRecord> kTicks = {
    {0, 1000, 100, 1000},    // 09:30, 100 lots bought (small)
    {10, 1010, 700, 1000},   // 09:40, 600 lots sold (big)
    {20, 1005, 1000, 0},     // 09:50, 300 lots without direction
    {130, 990, 1800, 990},   // 13:09, 800 lots bought (big)
};

TEST(TickStatisticsOfADay, MatchHandComputations) {
    const TickStatistics s = ComputeTickStatistics(kTicks, TickInput());
    ASSERT_EQ(s.ticks, 4);
    // H = 1800; W = 100000 + 606000 + 301500 + 792000 = 1799500, W / H / 100 = 9.997;
    // inside = 800 + 100, outside = 600; shares 800/18 = 44, 100/18 = 5, 600/18 = 33, 0, rest 18.
    EXPECT_EQ(s.texts, (std::array<std::string, 18>{"12/28 09:30", "12/28 15:00", "241个", "10.00", "10.10", "9.90",
                                                     "9.90", "10.00", "450", "-0.10(-1.00%)", "0.20(2.02%)", "900",
                                                     "600", "4", "1500", "1400[2个]", "800[1个]", "600[1个]"}));
    // Big and small inside, big and small outside, then the rest. The first four are cut to whole
    // percents and the rest is what remains of 100: 100 - 44 - 5 - 33 - 0 = 18, although 300 of
    // 1800 lots is only 16.7 %.
    EXPECT_EQ(s.shares, (std::array<int, 5>{44, 5, 33, 0, 18}));
    ASSERT_EQ(s.bigTicks.size(), 2u);
    EXPECT_EQ(s.bigTicks[0].direction, "主卖");
    // The list shows the direction price 1000, not the 1010 at which the tick traded.
    EXPECT_EQ(s.bigTicks[0].price, 1000);
    EXPECT_EQ(s.bigTicks[0].time, "09:40");
    EXPECT_EQ(s.bigTicks[1].time, "13:09");
}

TEST(TickStatisticsOfADay, ASelectedRangeCountsFromItsFirstTickAndLeavesTheLunchOut) {
    TickStatisticsInput in = TickInput();
    in.startHhmm = 935;
    in.endHhmm = 1330;
    const TickStatistics s = ComputeTickStatistics(kTicks, in);
    // The 09:30 tick lies before the start and is left out.
    ASSERT_EQ(s.ticks, 3);
    // 13:30 - 09:35: 810 - 575 - 89 minutes; the first counted tick brings its running 700.
    EXPECT_EQ(s.texts[2], "146个");
    // The text shows the chosen start, not the time of the first tick counted, 09:40.
    EXPECT_EQ(s.texts[0], "12/28 09:35");
    // The 09:40 sell now counts its whole running 700: outside 700 + inside 800.
    EXPECT_EQ(s.texts[14], "1500");
    // Both ends count, and a range across lunch loses 90 minutes: 810 - 570 + 1 - 90 = 151. From
    // 13:00 to 15:00 nothing is taken off: 900 - 780 + 1 = 121.
    EXPECT_EQ(RangeMinuteCount(570, 810), 151);
    EXPECT_EQ(RangeMinuteCount(780, 900), 121);
    // Tick minutes run on through lunch without a gap, so the clock jumps between these two: 691
    // is 11:31 and 781 is 13:01.
    EXPECT_EQ(FixedTickMinuteOfDay(121), 691);
    EXPECT_EQ(FixedTickMinuteOfDay(122), 781);
}

TEST(TickStatisticsOfADay, WithoutVolumeThereIsNoPie) {
    // The tick is counted, but a total volume of 0 gives the shares no divisor, so they stay at
    // zero.
    const TickStatistics s = ComputeTickStatistics({{0, 1000, 0, 1000}}, TickInput());
    EXPECT_EQ(s.ticks, 1);
    EXPECT_FALSE(s.hasPie);
    EXPECT_EQ(s.shares, (std::array<int, 5>{}));
    EXPECT_EQ(ComputeTickStatistics({}, TickInput()).ticks, 0);
}

// Stands in for text measuring so that the layout does not depend on a font: six pixels per digit
// and six for the "%", so 50 is 18 wide and its label starts at 50 - 18 / 2 = 41.
int SixPerCharacter(int percent) { return int(std::to_string(percent).size() + 1) * 6; }

TEST(PieLayout, SlicesAndLabelsFollowTheShares) {
    const ui::Rect rect(0, 0, 100, 100);
    // Two halves: the first ends at the far left; labels at half the radius, above and below.
    std::vector<PieSlice> slices = LayoutPie(rect, {50, 50}, {1, 2}, &SixPerCharacter, 12);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].start, ui::Point(100, 50));
    EXPECT_EQ(slices[0].end, ui::Point(1, 50));
    EXPECT_TRUE(slices[0].labelled);
    EXPECT_EQ(slices[0].label, ui::Point(41, 14));
    // The last slice ends where the first began, so the circle closes.
    EXPECT_EQ(slices[1].end, ui::Point(100, 50));
    EXPECT_EQ(slices[1].label, ui::Point(41, 74));
    // A share below 1 % draws nothing; a small share's label that would not fit is left out.
    EXPECT_EQ(LayoutPie(rect, {0, 100}, {1}, &SixPerCharacter, 12).size(), 1u);
    slices = LayoutPie(rect, {10, 90}, {1, 2}, &SixPerCharacter, 12);
    ASSERT_EQ(slices.size(), 2u);
    // Slices run counter-clockwise from the right. 10 % is 36 degrees: x = 50 + 50 cos 36 = 90,
    // and y = 50 - 50 sin 36 = 21, as y grows downwards.
    EXPECT_EQ(slices[0].end, ui::Point(90, 21));
    EXPECT_FALSE(slices[0].labelled);
}

TEST(TickAnswers, TheRequestAndTheAnswerOfTheDialogsKey) {
    const CodeInfo gold(0x6101, "AU9999");
    const std::vector<uint8_t> request = BuildTickRequest(gold, 0x11223344, 7);
    ASSERT_EQ(request.size(), 36u);
    EXPECT_EQ(request[0], 0x01);
    EXPECT_EQ(request[1], 0x06);
    EXPECT_EQ(request[2], 7);
    // The key is stored with its low byte first, so 0x11223344 starts with 0x44.
    EXPECT_EQ(request[4], 0x44);
    EXPECT_EQ(std::memcmp(request.data() + 8, &gold, 8), 0);
    EXPECT_EQ(request[16], 0xF0);
    EXPECT_EQ(request[17], 0xFF);
    EXPECT_EQ(std::memcmp(request.data() + 20, &gold, 8), 0);
    EXPECT_EQ(request[28], 0xFF);
    EXPECT_EQ(request[29], 0xFF);
    // The answer opens with the same 20 bytes as the request, which brings the key along at byte
    // 4. The tick count then replaces bytes 16 to 19, and ticks of 24 bytes follow from byte 20.
    std::vector<uint8_t> answer(request.begin(), request.begin() + 20);
    const int32_t announced = 3;  // three ticks announced, two sent
    std::memcpy(answer.data() + 16, &announced, 4);
    for (int i = 0; i < 2; ++i) {
        uint8_t tick[24] = {};
        tick[0] = uint8_t(i);
        const int32_t price = 1000 + i;
        std::memcpy(tick + 4, &price, 4);
        answer.insert(answer.end(), tick, tick + 24);
    }
    const auto ticks = ReadTickAnswer(answer.data(), answer.size(), 0x11223344);
    ASSERT_TRUE(ticks);
    // The bytes received set the limit, not the announced count: 68 - 20 leaves room for two
    // ticks.
    ASSERT_EQ(ticks->size(), 2u);
    EXPECT_EQ((*ticks)[1].price, 1001);
    // A key that differs in one bit makes the answer someone else's, and nothing is returned.
    EXPECT_FALSE(ReadTickAnswer(answer.data(), answer.size(), 0x11223345));
    const int32_t none = 0;
    std::memcpy(answer.data() + 16, &none, 4);
    // An announced count of 0 yields no result, even though tick bytes follow.
    EXPECT_FALSE(ReadTickAnswer(answer.data(), answer.size(), 0x11223344));
}

class IntervalStatisticsDialogTest : public CalculatorsTest {};

StockUserInfo GoldRecord() {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    std::strcpy(gold.name, "黄金9999");
    return gold;
}

TEST_F(IntervalStatisticsDialogTest, TheBarFormShowsTheRangeAndThePickersPullBackAnEndPastTheLastBar) {
    const StockDay bars[] = {Bar(20261201, 1000, 1100, 950, 1020, 500, 1000),
                             Bar(20261202, 1020, 1080, 990, 1040, 600, 2000),
                             Bar(20261203, 1040, 1120, 1000, 1050, 700, 3000)};
    const StockUserInfo gold = GoldRecord();
    CAreaStatisticsDlg dialog(&gold, bars, 3, true);
    std::vector<std::string> shown;
    // Registered before DoModal, which returns only once this callback has closed the dialog.
    WhenShown(kStatBarCount, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        shown.push_back(d->GetWindowText());
        shown.push_back(d->GetDlgItemText(kStatBarCount));
        // Value 7 is the change, in the order of BarStatistics::texts.
        shown.push_back(d->GetDlgItemText(kStatFirstValue + 7));
        Picture(window, "interval_statistics_bars");
        // The end moved past the last bar goes back to it; the start after the end goes back to it.
        ui::DlgItemRef<ui::DateTimeCtrl> start(d, kStatStartPicker), end(d, kStatEndPicker);
        ui::SYSTEMTIME late{};
        late.wYear = 2026;
        late.wMonth = 12;
        late.wDay = 20;
        end->SetTime(&late);
        // The dialog reacts to the picker's notification, so the test sends one itself after
        // setting the time.
        ui::NMHDR notice{end->m_hWnd, std::uintptr_t(kStatEndPicker), ui::DTN_DATETIMECHANGE};
        d->SendMessage(ui::WM_NOTIFY, kStatEndPicker, ui::PackPtr(&notice));
        ui::SYSTEMTIME t{};
        end->GetTime(&t);
        shown.push_back(std::to_string(t.wDay));
        ui::SYSTEMTIME second{};
        second.wYear = 2026;
        second.wMonth = 12;
        second.wDay = 2;
        start->SetTime(&second);
        notice = ui::NMHDR{start->m_hWnd, std::uintptr_t(kStatStartPicker), ui::DTN_DATETIMECHANGE};
        d->SendMessage(ui::WM_NOTIFY, kStatStartPicker, ui::PackPtr(&notice));
        // Moving the start to the 2nd leaves the bars of the 2nd and 3rd, so the count is computed
        // anew.
        shown.push_back(d->GetDlgItemText(kStatBarCount));
        // Enter and Esc do nothing.
        ui::test::KeyPress(ui::VK_ESCAPE);
        ui::test::PumpUntilIdle(100);
        shown.push_back(ui::IsWindowVisible(window) ? "open" : "closed");
        // As Esc leaves the dialog open, the cancel command is sent directly; without it DoModal
        // would not return.
        d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    dialog.DoModal();
    // Without its market in the tables the instrument's price unit is 1.
    EXPECT_EQ(shown, (std::vector<std::string>{"黄金9999 区间统计", "3个", "50.00(5.00%)", "3", "2个", "open"}));
}

TEST_F(IntervalStatisticsDialogTest, TheTickFormTakesOnlyItsOwnAnswersAndListsTheBigOrders) {
    const StockUserInfo gold = GoldRecord();
    CAreaStatisticsDlg dialog(&gold);
    std::vector<std::string> shown;
    WhenShown(kStatBigOrders, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        shown.push_back(d->GetDlgItemText(kStatFirstValue + 13));  // nothing before the answer
        // Built with the dialog's own key, since an answer with any other is not taken.
        std::vector<uint8_t> answer = BuildTickRequest(gold.codeInfo, dialog.RequestKey(), 1);
        answer.resize(20);
        const int32_t count = 4;
        std::memcpy(answer.data() + 16, &count, 4);
        for (const TickRecord& t : kTicks) {
            uint8_t r[24] = {};
            std::memcpy(r, &t.minute, 2);
            std::memcpy(r + 4, &t.price, 4);
            // Lots of 1000 grams: the running volumes in grams.
            const int32_t grams = t.volume * 1000;
            std::memcpy(r + 8, &grams, 4);
            std::memcpy(r + 12, &t.directionPrice, 4);
            answer.insert(answer.end(), r, r + 24);
        }
        CommNotifyData record;
        record.status = kProgressComplete;
        // The record points into the answer's buffer, so flipping a key byte below changes what
        // the record delivers. Growing the vector after this line could leave the pointer
        // dangling.
        record.data = answer.data();
        record.total = uint32_t(answer.size());
        const ui::UINT commData = shell::SuiteMessageId(shell::SuiteMessage::kCommData);
        // Another dialog's answer is left alone.
        answer[4] ^= 1;
        // 0 means the message was not taken; 1, once the key is restored, means it was.
        EXPECT_EQ(d->SendMessage(commData, 0, ui::PackPtr(&record)), 0);
        answer[4] ^= 1;
        EXPECT_EQ(d->SendMessage(commData, 0, ui::PackPtr(&record)), 1);
        shown.push_back(d->GetDlgItemText(kStatFirstValue + 13));
        ui::test::PumpUntilIdle(100);
        Picture(window, "interval_statistics_ticks");
        ui::DlgItemRef<ui::ListCtrl> list(d, kStatBigOrders);
        shown.push_back(std::to_string(list->GetItemCount()));
        d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    dialog.DoModal();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "4");
    // The result is kept in the dialog object and can be read after the window has closed.
    EXPECT_EQ(dialog.LastTickStatistics().ticks, 4);
}

}  // namespace
}  // namespace calctest

/*
 * Tests a position book from its trade arithmetic up to the dialog that edits it. The early tests
 * feed trades to a book and compare averages, profits and remaining funds with sums worked out by
 * hand. The next ones cover the stored bytes and the quote request and answer, including damaged
 * and short input. The last one drives the dialog, so that a trade, a quote and a saved file go
 * through one run. Its steps are handed to WhenShown before DoModal, because DoModal does not
 * return until the dialog has closed.
 */
#include <cstring>

#include "base/archive.h"
#include "base/file.h"
#include "base/text.h"
#include "calculators_fixture.h"
#include "chart/data_requests.h"
#include "common/comm_binding.h"
#include "dialogs/floating_profit_book.h"
#include "dialogs/floating_profit_dialog.h"
#include "shell/messages.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"

namespace calctest {
namespace {

const CodeInfo kGold(0x6101, "AU9999");
const CodeInfo kSilver(0x6101, "AG9999");

// Name and date are fixed, so a silver trade carries the gold name too; only the key and the code
// taken from it tell the two instruments apart.
YkTrade Trade(bool add, TradeSide side, float price, int quantity, const CodeInfo& key = kGold) {
    YkTrade t;
    t.add = add;
    t.side = side;
    t.key = key;
    t.code = key.GetCode();
    t.name = "黄金";
    t.price = price;
    t.quantity = quantity;
    t.today = "2026/12/28";
    return t;
}

TEST(YkBook, AveragesFollowEntriesAndTheirRemoval) {
    YkBook book;
    book.taxRate = 0;
    EXPECT_EQ(book.ApplyTrade(Trade(true, TradeSide::kBuy, 10, 100)), TradeOutcome::kChanged);
    EXPECT_EQ(book.ApplyTrade(Trade(true, TradeSide::kBuy, 12, 100)), TradeOutcome::kChanged);
    ASSERT_EQ(book.positions.size(), 1u);
    // (100 * 10 + 100 * 12) / 200 = 11.
    EXPECT_FLOAT_EQ(book.positions[0].buyAverage, 11);
    EXPECT_EQ(book.positions[0].buyQuantity, 200);
    EXPECT_EQ(book.positions[0].opened, "2026/12/28");
    // Taking the second entry out: (2200 - 1200) / 100 = 10.
    EXPECT_EQ(book.ApplyTrade(Trade(false, TradeSide::kBuy, 12, 100)), TradeOutcome::kChanged);
    EXPECT_FLOAT_EQ(book.positions[0].buyAverage, 10);
    EXPECT_EQ(book.positions[0].buyQuantity, 100);
    // Taking out more than was entered deletes the position.
    EXPECT_EQ(book.ApplyTrade(Trade(false, TradeSide::kBuy, 10, 150)), TradeOutcome::kChanged);
    EXPECT_TRUE(book.positions.empty());
}

TEST(YkBook, RealisedProfitAfterTaxAndTheRefusedTrades) {
    YkBook book;
    // The rate is in thousandths and is charged on the buying and the selling amount alike, which
    // is why a gain of 100 shrinks to 79 below.
    book.taxRate = 10;
    book.ApplyTrade(Trade(true, TradeSide::kBuy, 10, 100));
    // Selling 101 of 100 bought is refused; selling all 100 is taken.
    EXPECT_EQ(book.ApplyTrade(Trade(true, TradeSide::kSell, 11, 101)), TradeOutcome::kShortOfBuys);
    EXPECT_EQ(book.ApplyTrade(Trade(true, TradeSide::kSell, 11, 100)), TradeOutcome::kChanged);
    // (11 - 10) * 100 - 100 * 11 * 10 / 1000 - 100 * 10 * 10 / 1000 = 100 - 11 - 10 = 79.
    EXPECT_FLOAT_EQ(book.positions[0].realised, 79);
    // No position of silver: a sell is refused, a buy taken out does nothing.
    EXPECT_EQ(book.ApplyTrade(Trade(true, TradeSide::kSell, 5, 1, kSilver)), TradeOutcome::kNoPosition);
    EXPECT_EQ(book.ApplyTrade(Trade(false, TradeSide::kSell, 5, 1, kSilver)), TradeOutcome::kNoPosition);
    EXPECT_EQ(book.ApplyTrade(Trade(false, TradeSide::kBuy, 5, 1, kSilver)), TradeOutcome::kNothing);
    EXPECT_EQ(book.positions.size(), 1u);
    EXPECT_STREQ(TradeRefusalText(TradeOutcome::kShortOfBuys), "请正确填写交易数据，买入数量不足卖出！");
}

TEST(YkBook, TheTaxOfEveryPositionIsSpentFromTheFunds) {
    YkBook book;
    book.taxRate = 10;
    ASSERT_TRUE(book.AddFunds("10000"));
    // Funds arrive as text, and false means the text was refused. The 8990 further down shows that
    // this entry added nothing to the 10000.
    EXPECT_FALSE(book.AddFunds("1234567890"));  // ten characters
    book.ApplyTrade(Trade(true, TradeSide::kBuy, 10, 100));
    // 10000 - [(1000 - 0) + (1000 + 0) * 10 / 1000] = 10000 - 1010 = 8990.
    EXPECT_DOUBLE_EQ(book.remainingFunds, 8990);
    book.ApplyTrade(Trade(true, TradeSide::kSell, 11, 50));
    // 10000 - [(1000 - 550) + (1000 + 550) * 10 / 1000] = 10000 - 465.5 = 9534.5.
    EXPECT_DOUBLE_EQ(book.remainingFunds, 9534.5);
    EXPECT_DOUBLE_EQ(book.totalFunds, 10000);
}

TEST(YkBook, TheLatestPriceIsTakenAtItsMarketsScale) {
    YkBook book;
    book.ApplyTrade(Trade(true, TradeSide::kBuy, 300, 10));
    // Selling 4 of the 10 leaves 6 open, and the floating profit counts just those.
    book.ApplyTrade(Trade(true, TradeSide::kSell, 301, 4));
    // Gold keeps two decimals without its market in the tables: 31050 / 100 = 310.5;
    // (310.5 - 300) * (10 - 4) = 63.
    book.ApplyLatestPrice(kGold, 31050);
    EXPECT_FLOAT_EQ(book.positions[0].floating, 63);
    // Silver has no position here, so its price must leave the gold value at 63.
    book.ApplyLatestPrice(kSilver, 1);
    EXPECT_FLOAT_EQ(book.positions[0].floating, 63);
    // The tax rate was left at its default in this test, so the realised half is formatted from
    // the book and only the floating half is written out.
    EXPECT_EQ(book.SummaryText(), base::Format("%.2f/63.00", book.positions[0].realised));
}

TEST(YkBook, HistoryFilesComeBackAndDamagedOnesLeaveAnEmptyBook) {
    YkBook book;
    book.totalFunds = 5000;
    book.AddFunds("0");
    book.taxRate = 7.5f;
    book.ApplyTrade(Trade(true, TradeSide::kBuy, 10, 100));
    book.ApplyTrade(Trade(true, TradeSide::kBuy, 10, 100, kSilver));
    book.ApplyTrade(Trade(true, TradeSide::kSell, 12, 30, kSilver));
    const std::string bytes = book.Serialize();
    // Funds, rate, count, then the first record's six code bytes before its market word.
    ASSERT_GT(bytes.size(), 32u);
    // Offset 24 is 8 + 8 for the two doubles, 4 for the rate and 4 for the count. The market word
    // 0x6101 follows the code low byte first: 0x01 at 30, 0x61 at 31.
    EXPECT_EQ(bytes.compare(24, 6, "AU9999"), 0);
    EXPECT_EQ(uint8_t(bytes[30]), 0x01);
    EXPECT_EQ(uint8_t(bytes[31]), 0x61);
    YkBook loaded;
    ASSERT_TRUE(loaded.Deserialize(bytes));
    ASSERT_EQ(loaded.positions.size(), 2u);
    // Silver was bought second, so index 1 also checks that the file keeps the order of the
    // positions.
    EXPECT_EQ(loaded.positions[1].key, kSilver);
    EXPECT_EQ(loaded.positions[1].sellQuantity, 30);
    EXPECT_EQ(loaded.positions[1].sellAdds.size(), 1u);
    EXPECT_FLOAT_EQ(loaded.taxRate, 7.5f);
    EXPECT_DOUBLE_EQ(loaded.remainingFunds, book.remainingFunds);
    // Cut short: the book empties, the funds read before stay.
    YkBook cut;
    // Three missing bytes damage just the last record, silver's. The gold record before it is
    // whole, yet it must not survive on its own.
    EXPECT_FALSE(cut.Deserialize(std::string_view(bytes).substr(0, bytes.size() - 3)));
    EXPECT_TRUE(cut.positions.empty());
    EXPECT_DOUBLE_EQ(cut.totalFunds, 5000);
    // A count no file holds, and a negative one, read as damage without allocating for them.
    std::string huge = bytes;
    // The count fills bytes 20 to 23, low byte first. FF FF FF 7F gives 0x7FFFFFFF = 2147483647,
    // and changing the last byte to FF gives -1.
    huge[20] = '\xFF';
    huge[21] = '\xFF';
    huge[22] = '\xFF';
    huge[23] = '\x7F';
    EXPECT_FALSE(YkBook().Deserialize(huge));
    huge[23] = '\xFF';
    EXPECT_FALSE(YkBook().Deserialize(huge));
}

TEST(YkBook, TextsWrittenAsSixteenBitCharactersReadAsGbk) {
    std::string bytes;
    {
        // The archive writes into the string it is given, so it is closed and out of scope before
        // the book reads the bytes.
        base::Archive ar(&bytes);
        ar << double(0) << double(0) << float(10) << int32_t(1);
        // The key's code is six raw bytes with no length in front, followed by the market word.
        ar.Write("AU9999", 6);
        ar << uint16_t(0x6101);
        // The code as a 16-bit-character string: 0xFF, 0xFFFE, the length, UTF-16LE units.
        const uint8_t wide[] = {0xFF, 0xFE, 0xFF, 2, 'A', 0, 'U', 0};
        ar.Write(wide, sizeof wide);
        // These values complete the one record that the count promises. Without them the reader
        // would run out of bytes and refuse the whole input, as it does for a file cut short.
        ar << std::string("黄金") << float(1) << int32_t(1) << float(0) << int32_t(0) << std::string("d")
           << float(0) << float(0);
        for (int i = 0; i < 4; ++i) ar << int32_t(0);
        ar.Close();
    }
    YkBook book;
    ASSERT_TRUE(book.Deserialize(bytes));
    ASSERT_EQ(book.positions.size(), 1u);
    // The key says "AU9999" and the text says "AU", so this result can only have come from the
    // 16-bit string.
    EXPECT_EQ(book.positions[0].code, "AU");
    EXPECT_EQ(book.positions[0].name, "黄金");
}

// One 0x0201 item: the key, 24 bytes of its own, then the real-time record.
void AppendItem(std::vector<uint8_t>* answer, const CodeInfo& key, int recordSize, int32_t price) {
    // The old size is the start of the new item. Pointers are taken from data() after the resize,
    // since growing the vector may move its storage.
    const size_t at = answer->size();
    answer->resize(at + 32 + size_t(recordSize), 0);
    std::memcpy(answer->data() + at, &key, sizeof key);
    // The price fills bytes 12 to 15 of the record, so a record needs at least 16 bytes to hold
    // it. For an 8-byte record the copy is skipped, because it would run past the end of the
    // vector.
    if (recordSize >= 16) std::memcpy(answer->data() + at + 32 + 12, &price, 4);
}

// Both test keys belong to market 0x6101, so an item with this size function takes 32 + 40 = 72
// bytes.
int FortyByteRecords(const CodeInfo& code) { return code.marketType == 0x6101 ? 40 : 0; }
int EightByteRecords(const CodeInfo&) { return 8; }

TEST(YkQuotes, RequestAndAnswerWalkStayInsideTheBytes) {
    const std::vector<uint8_t> request = BuildYkQuoteRequest({kGold, kSilver});
    // The head has 20 bytes, with the count at 16, and each key adds 8: 20 + 2 * 8 = 36, which
    // puts the second key at 28.
    ASSERT_EQ(request.size(), 36u);
    EXPECT_EQ(request[0], 0x01);
    EXPECT_EQ(request[1], 0x02);
    EXPECT_EQ(request[2], 'g');
    EXPECT_EQ(request[16], 2);
    EXPECT_EQ(std::memcmp(request.data() + 28, &kSilver, 8), 0);
    EXPECT_TRUE(BuildYkQuoteRequest({}).empty());

    // The head of the request serves as the head of the answer, still naming two items.
    std::vector<uint8_t> answer(request.begin(), request.begin() + 20);
    AppendItem(&answer, kGold, 40, 31050);
    AppendItem(&answer, kSilver, 40, 5000);
    std::vector<YkQuote> quotes = ReadYkQuoteAnswer(answer.data(), answer.size(), &FortyByteRecords);
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[0].latestPrice, 31050);
    EXPECT_EQ(quotes[1].key, kSilver);
    // The head names two items, but the second is cut: only the whole one is read.
    quotes = ReadYkQuoteAnswer(answer.data(), answer.size() - 1, &FortyByteRecords);
    EXPECT_EQ(quotes.size(), 1u);
    // A record too short for the price field reads it as 0.
    std::vector<uint8_t> shortRecords(request.begin(), request.begin() + 20);
    // The copied head still says two items, but only one is appended.
    shortRecords[16] = 1;
    AppendItem(&shortRecords, kGold, 8, 0);
    quotes = ReadYkQuoteAnswer(shortRecords.data(), shortRecords.size(), &EightByteRecords);
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(quotes[0].latestPrice, 0);
    // Another request's answer is not ours.
    answer[2] = 'h';
    EXPECT_FALSE(IsYkQuoteAnswer(answer.data(), answer.size()));
}

class FloatingProfitDialogTest : public CalculatorsTest {};

TEST_F(FloatingProfitDialogTest, TradesEnteredInTheDialogFillTheListAndTheFileComesBack) {
    const std::string file = NativeFolder() + "/book.ykh";
    std::vector<std::string> row;
    std::string remaining;
    CWpxYKCalcDlg dialog;
    WhenShown(kYkPositions, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        // An instrument the tables do not know is kept under its key.
        dialog.SelectInstrument(nullptr, kGold);
        d->SetDlgItemText(kYkFundsEntry, "100000");
        d->SendMessage(ui::WM_COMMAND, kYkAddFunds, 0);
        d->SetDlgItemText(kYkPrice, "300");
        d->SetDlgItemText(kYkQuantity, "100");
        d->SendMessage(ui::WM_COMMAND, kYkAddTrade, 0);
        // The quantity is still 100 from the trade before, so the price is what gets this entry
        // refused. The message is checked after the dialog has closed.
        d->SetDlgItemText(kYkPrice, "0");
        d->SendMessage(ui::WM_COMMAND, kYkAddTrade, 0);
        ui::DlgItemRef<ui::ListCtrl> list(d, kYkPositions);
        for (int c = 0; c < 9; ++c) row.push_back(list->GetItemText(0, c));
        remaining = d->GetDlgItemText(kYkRemainingFunds);
        // A quote answer for the book's instrument gives its floating value.
        std::vector<uint8_t> data = BuildYkQuoteRequest({kGold});
        // Cutting back to 20 bytes drops the request's key and keeps the head with its count of 1;
        // the answer's longer item takes the key's place.
        data.resize(20);
        AppendItem(&data, kGold, 40, 31000);
        CommNotifyData record;
        record.kind = kNotifyReceived;
        record.status = kProgressComplete;
        record.data = data.data();
        record.total = uint32_t(data.size());
        // The record size comes from a function set for the whole program, so it is reset after
        // the message and no later test inherits it.
        SetRealTimeSizeFunction(&FortyByteRecords);
        // SendMessage returns after the message has been handled, so the local record and the
        // bytes it points to live long enough.
        EXPECT_EQ(d->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCommData), 0, ui::PackPtr(&record)), 1);
        SetRealTimeSizeFunction(nullptr);
        // 31000 / 100 = 310 and (310 - 300) * 100 = 1000, in the cell that read 0.00 before the
        // quote.
        row.push_back(list->GetItemText(0, 8));
        Picture(window, "floating_profit_calculator");
        // Saving comes after the quote, so the file carries the floating value of 1000 that is
        // checked at the end.
        EXPECT_TRUE(dialog.SaveFile(file));
        d->SendMessage(ui::WM_COMMAND, kYkExit, 0);
    });
    dialog.DoModal();
    EXPECT_EQ(boxes, (std::vector<std::string>{"请输入价格！"}));
    // Entries 0 to 8 are the row before the quote, and entry 9 is column 8 read again after it.
    // Column 6 is compared with itself, so its text is left open.
    EXPECT_EQ(row, (std::vector<std::string>{"AU9999", "", "300.00", "100", "0.00", "0", row[6], "0.00", "0.00",
                                             "1000.00"}));
    // 100000 - [30000 + 30000 * 10 / 1000] = 69700.
    EXPECT_EQ(remaining, "69700.00");
    // The rate was written when the window went, as "%f".
    EXPECT_EQ(Profile().GetProfileString("浮动盈亏计算器", "税率"), "10.000000");
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(file, &bytes));
    YkBook loaded;
    ASSERT_TRUE(loaded.Deserialize(bytes));
    ASSERT_EQ(loaded.positions.size(), 1u);
    EXPECT_FLOAT_EQ(loaded.positions[0].floating, 1000);
}

}  // namespace
}  // namespace calctest

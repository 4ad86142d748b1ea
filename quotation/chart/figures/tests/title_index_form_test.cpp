// The title line (status box, its tip, the command buttons) and the index quote form, the
// latter from the simulator's index answers.
#include <gtest/gtest.h>

#include <fstream>

#include "base/text.h"

#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "figures/index_form.h"
#include "figures/stock_title.h"
#include "simulator_answers.h"

namespace figures_test {
namespace {

// Checks the title line and the index form by the texts, rectangles and frame commands they
// produce. The title test sets a status word, reads its tip from a settings file it writes itself,
// draws, and then clicks; the frame declared here records each command the title sends and answers
// 1. The index tests fill the form either directly from a quote or through OnCommData with a
// simulator answer, whole and cut short. In both forms the layout is built before the instrument
// is set.
class CommandFrame : public CQXBaseMainFrame {
  public:
    intptr_t OnFrameCommand(int command, intptr_t value) override {
        commands.emplace_back(command, value);
        return 1;
    }
    std::vector<std::pair<int, intptr_t>> commands;
};

class TitleIndexFormTest : public SimulatorAnswersTest {};

// Packs four characters with the first in the lowest byte, so "N.S." becomes 0x2E532E4E. The array
// reference accepts only four-character literals, and the uint8_t casts keep a negative char from
// spreading its sign into the higher bytes.
uint32_t Word(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

TEST_F(TitleIndexFormTest, StatusBoxTipAndButtons) {
    StockUserInfo share;
    share.codeInfo = CodeInfo(0x1101, "600000");
    std::memcpy(share.name, "浦发银行", sizeof("浦发银行") - 1);
    CommandFrame frame;
    view_.SetFrame(&frame);
    CDrawRStockTitle title(ui::Rect(0, 0, 240, 24));
    title.SetView(&view_);
    title.BuildTitleLayout(&view_);
    title.SetStocks(&share, 1, &view_);
    EXPECT_EQ(title.RowLines().At(0).text, "600000");
    title.SetStatusWord(Word("N.S."));
    {
        // The inner block closes the stream, so the text is on disk before the tip is requested.
        // Sections go by character position, deliberately out of order here. The second character
        // is a dot, which counts as blank, so its entry must stay out of the tip.
        std::string native;
        base::NativePath(GetAppSubDirectory(kSubDirSetting) + "sjsxxn.ini", &native);
        std::ofstream ini(native);
        ini << "[第一位]\nN=新股上市\n[第三位]\nS=特别处理\n[第二位]\n.=不该读到\n";
    }
    EXPECT_EQ(title.StatusTipText(), "[N] 新股上市\r\n[S] 特别处理\r\n");

    MemoryCanvas canvas(240, 24);
    title.Draw(canvas.dc(), ui::Rect(0, 0, 240, 24));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("stock_title.png")));
    // The box stands right of the name, inside the title.
    const ui::Rect box = title.GetInfoRect();
    EXPECT_FALSE(box.IsRectEmpty());
    EXPECT_GE(box.left, 4);
    EXPECT_LE(box.right, 236);
    // Four blanks: no box.
    title.SetStatusWord(Word("...."));
    // The box rectangle is checked after a new Draw, since it is drawing that places the box or
    // clears it.
    title.Draw(canvas.dc(), ui::Rect(0, 0, 240, 24));
    EXPECT_TRUE(title.GetInfoRect().IsRectEmpty());

    // The second square from the right sends 59; outside the host panel nothing.
    EXPECT_EQ(title.OnLButtonDown(kTitlePanelKind, 240 - 16 - 8, 8, &view_), 1);
    EXPECT_EQ(title.OnLButtonDown(0, 240 - 16 - 8, 8, &view_), 0);
    EXPECT_EQ(title.OnLButtonDown(kTitlePanelKind, 100, 8, &view_), 0);
    // Only the first click counts. Its x is 240 - 16 - 8 = 216, the middle of the square from 208
    // to 224.
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0], std::make_pair(kTitleFrameCommand, intptr_t(59)));
    // The frame is local to this test, so the view lets go of it before it is destroyed.
    view_.SetFrame(nullptr);
}

TEST_F(TitleIndexFormTest, IndexCounts) {
    StockUserInfo index;
    index.codeInfo = CodeInfo(0x1100, "1A0001");
    index.prevClose = 300000;
    CDrawRIndexForm form(ui::Rect(0, 0, 240, 300));
    form.SetView(&view_);
    form.BuildIndexLayout(&view_);
    form.SetStocks(&index, 1, &view_);
    // The middle text is the total less rising and falling: 1000 - 300 - 200 = 500. A nonzero
    // listedAgain replaces listed as the total, giving 600 - 300 - 200 = 100. A count of zero or a
    // negative rest, as in 1000 - 700 - 400, shows dashes. One form serves all the cases, so
    // dashes must also overwrite an earlier number.
    struct Case {
        int16_t rising, falling, listed, listedAgain;
        const char *up, *same, *down;
    };
    const Case cases[] = {{300, 200, 1000, 0, " 300", " 500", " 200"},
                          {300, 0, 1000, 0, " 300", " 700", " -- "},
                          {300, 200, 1000, 600, " 300", " 100", " 200"},
                          {700, 400, 1000, 0, " 700", " -- ", " 400"}};
    for (const Case& c : cases) {
        IndexQuote q;
        q.last = 301000;
        q.rising = c.rising;
        q.falling = c.falling;
        q.listed = c.listed;
        q.listedAgain = c.listedAgain;
        form.FillIndexQuote(q, 0);
        std::string up, same, down;
        form.GetCellTextAt(0, 19, &up);
        form.GetCellTextAt(0, 20, &same);
        form.GetCellTextAt(0, 21, &down);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(same, c.same) << c.listed;
        EXPECT_EQ(down, c.down);
    }
}

TEST_F(TitleIndexFormTest, IndexFormFromQuoteAnswer) {
    StockUserInfo* index = FindStock(&kIndex, false);
    ASSERT_NE(index, nullptr);
    CDrawRIndexForm form(ui::Rect(0, 0, 240, 300));
    form.SetView(&view_);
    form.BuildIndexLayout(&view_);
    form.SetStocks(index, 1, &view_);
    // The index stands behind a gold contract in the answer.
    const Bytes a = One(SimulatorRequest(quote_server::kTypeQuotes, kIndex, {kGold, kIndex}));
    ASSERT_FALSE(a.empty());
    CommData data = Data(a);
    form.OnCommData(&data, &view_);
    const quote_server::SimQuote q = QuoteOf(kIndex);
    std::string last, up;
    form.GetCellTextAt(0, 0, &last);
    EXPECT_EQ(last, FormatValueText(q.last, index->prevClose, std::max(1, GetStockPriceUnit(&kIndex)),
                                    int16_t(GetStockDecimals(&kIndex)), 0));
    form.GetCellTextAt(0, 19, &up);
    // The format puts a blank before the number and pads on the right to three characters, so 5
    // becomes " 5 "; zero shows dashes instead.
    EXPECT_EQ(up, q.rising ? base::Format("% -3d", int(q.rising)) : std::string(" -- "));
    MemoryCanvas canvas(240, 300);
    form.Draw(canvas.dc(), ui::Rect(0, 0, 240, 300));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("index_form_simulator.png")));
    // Cut anywhere: nothing past the bytes is read, and a cut record fills nothing.
    CDrawRIndexForm fresh(ui::Rect(0, 0, 240, 300));
    // The same form receives every cut, so a value filled in by any of them would remain and fail
    // the check. Longer cuts contain the gold contract's part in front, which must not fill the
    // index's cells either.
    fresh.BuildIndexLayout(&view_);
    fresh.SetStocks(index, 1, &view_);
    for (size_t n = 0; n < a.size(); ++n) {
        const Bytes cut(a.begin(), a.begin() + std::ptrdiff_t(n));
        const CommData c = Data(cut);
        fresh.OnCommData(&c, &view_);
        std::string text;
        fresh.GetCellTextAt(0, 0, &text);
        ASSERT_TRUE(text.empty()) << n;
    }
}

}  // namespace
}  // namespace figures_test

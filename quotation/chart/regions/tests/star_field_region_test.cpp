/*
 * Exercises the star field, a region that plots one star per share of a market at the values of
 * two chosen fields, from its menu and stored choices to its answers, export and pointer tips. The
 * fixture gives the application an ini profile, and Open builds a region of fixed size on the
 * share market. Answers are handed over as raw bytes: AddShares must have registered the
 * instruments first, and FieldAnswer must carry the requester key of the region that is to take
 * them. The two cross-hair and tip tests send no answer and work from the region's rectangles.
 */
#include "regions/star_field_region.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "figure_fixtures.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/star_field.h"
#include "quote_server_host.h"
#include "regions_test_env.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

// The second type of the bourse that AddShares builds (0x1200 + 1); a share's code must carry it
// to belong to the category Open loads.
constexpr uint16_t kShares = 0x1201;

// Appends the object's bytes as they lie in memory, so T must be trivially copyable, and its
// layout, padding included, becomes the layout of the answer.
template <typename T>
void Append(std::vector<uint8_t>* b, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b->insert(b->end(), p, p + sizeof v);
}

// Shares of a stock market beside the simulator's index.
void AddShares() {
    const char* codes[] = {"600000", "600001", "600002"};
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x1200));
    // Slot 0 is the index and slots 1 to 3 are the shares. The position passed to AddToMaps has to
    // be the slot filled, or the maps would lead to another instrument.
    StockArray* array = bourse->PrepareInstruments(4);
    const CodeInfo index(0x1200, "2A01");
    (*array)[0]->codeInfo = index;
    std::strcpy((*array)[0]->name, "指数");
    bourse->AddToMaps("2A01", "指数", "", 0);
    for (int i = 0; i < 3; ++i) {
        StockUserInfo* s = (*array)[size_t(i + 1)].get();
        s->codeInfo = CodeInfo(kShares, codes[i]);
        std::snprintf(s->name, sizeof s->name, "股票%d", i);
        // Previous closes of 10000, 10100 and 10200, against which the last prices of the answer
        // are judged later.
        s->prevClose = 10000 + 100 * i;
        bourse->AddToMaps(codes[i], s->GetName(), "", i + 1);
    }
    bourse->SetStockCount(4);
    bourse->image.typeCount = 2;
    bourse->image.tradeDate = 20260316;
    // The types split the slots into runs: 0x1200 has one from position 0 and 0x1201 has three
    // from position 1, together the four counted above.
    for (int t = 0; t < 2; ++t) {
        MarketTypeInfo& type = bourse->image.types[t];
        type.marketType = uint16_t(0x1200 + t);
        type.stockCount = int16_t(t == 0 ? 1 : 3);
        type.firstPos = int16_t(t == 0 ? 0 : 1);
        type.priceUnit = 1000;
        type.decimals = 2;
        type.totalMinutes = 240;
    }
    RegisterBourseInfo(bourse);
}

// A 0x0202 answer with the last price (slot 3) of each code.
std::vector<uint8_t> FieldAnswer(uint32_t key, std::vector<std::pair<CodeInfo, int32_t>> rows) {
    // A 28-byte header comes before the rows: the type at 0, the key at 4, the field mask at 16
    // and the byte count at 24. What is not written stays zero.
    std::vector<uint8_t> a(28, 0);
    const uint16_t type = kStarFieldRequestType;
    std::memcpy(a.data(), &type, 2);
    std::memcpy(a.data() + 4, &key, 4);
    const uint32_t mask = 0xF;  // open, high, low, last
    std::memcpy(a.data() + 16, &mask, 4);
    for (const auto& [code, last] : rows) {
        Append(&a, code);
        // The values follow the order of the mask's bits. A last price of 10500 gives 10450,
        // 10600, 10400 and 10500.
        for (int32_t v : {last - 50, last + 100, last - 100, last}) Append(&a, v);
    }
    // The size leaves out the header and is known only once the rows are in.
    const uint32_t size = uint32_t(a.size() - 28);
    std::memcpy(a.data() + 24, &size, 4);
    return a;
}

class StarFieldTest : public RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    void SetUp() override {
        RegionsTest::SetUp();
        profile_ = base::MakeIniProfile(native_ + "/stars.ini");
        SetApplicationProfile(profile_.get());
    }
    void TearDown() override {
        // profile_ owns the profile while the application holds a plain pointer, so the pointer is
        // taken back before the fixture's members are destroyed.
        SetApplicationProfile(nullptr);
        // A hook may capture a test's locals by reference and must not outlast them.
        ui::test::SetMessageBoxHook(nullptr);
        RegionsTest::TearDown();
    }
    // Loads the category, then lays the region out at the size the picture's canvas also has. The
    // fields come from the profile, so a test that wants others writes them before this call.
    std::unique_ptr<CCutStarField> Open() {
        auto region = std::make_unique<CCutStarField>(&view_);
        StockSourceItem market;
        market.kind = 0x100;
        market.code = CodeInfo(kShares, "");
        region->LoadCategory(&market);
        region->MoveRect(ui::Rect(0, 0, 800, 500), &view_);
        return region;
    }
    std::unique_ptr<base::AppProfile> profile_;
    WindowView view_;
};

TEST_F(StarFieldTest, FieldChoiceLivesInTheProfile) {
    SimulatedExchange exchange;
    auto region = Open();
    EXPECT_EQ(region->GetXField(), kStarDefaultX);
    EXPECT_EQ(region->GetYField(), kStarDefaultY);
    // The first start wrote the menu's fields; two entries offer "主营收入".
    EXPECT_EQ(profile_->GetProfileInt(kStarSectionX, "29195", 0), 11182);
    EXPECT_EQ(profile_->GetProfileInt(kStarSectionX, "29196", 0), 11182);
    EXPECT_EQ(profile_->GetProfileInt(kStarSectionY, "29220", 0), 10072);
    EXPECT_TRUE(region->IsChecked(kCmdStarPrices));
    // A handled command returns 1. This one changes the Y field, moves the check mark and stores
    // the field under "Current" at once.
    ASSERT_EQ(region->OnCommand(kCmdStarChanges, nullptr), 1);
    EXPECT_EQ(region->GetYField(), kStarChangeY);
    EXPECT_TRUE(region->IsChecked(kCmdStarChanges));
    EXPECT_FALSE(region->IsChecked(kCmdStarPrices));
    EXPECT_EQ(profile_->GetProfileInt(kStarSectionY, "Current", 0), kStarChangeY);
    // Y entries count from kCmdStarYFirst, so + 2 is the third.
    ASSERT_EQ(region->OnCommand(kCmdStarYFirst + 2, nullptr), 1);  // "涨跌"
    EXPECT_EQ(region->GetYField(), 10050);
    EXPECT_TRUE(region->IsChecked(kCmdStarYFirst + 2));
    // A new page starts with the choice made.
    EXPECT_EQ(CCutStarField(&view_).GetYField(), 10050);
    EXPECT_EQ(region->OnCommand(12345, nullptr), 0);
}

TEST_F(StarFieldTest, AnswersMakeStarsOfSharesOnlyAndOnlyForTheirPage) {
    SimulatedExchange exchange;
    AddShares();
    profile_->WriteProfileInt(kStarSectionX, "Current", 10048);  // the open: a value of the answer
    auto region = Open();
    // Both regions show the same market with the same fields, so it is the requester key that
    // tells whose answer arrives.
    auto other = Open();
    // Three and not four, as the index has the other market type.
    ASSERT_EQ(region->Instruments().size(), 3u);
    const CodeInfo a(kShares, "600000"), b(kShares, "600001"), c(kShares, "600002"),
        index(0x1200, "2A01");
    // The rows are not in x order: the shares' opens are 10450, 8950 and 10050, so sorting has to
    // bring 600000, 600001, 600002.
    auto answer = FieldAnswer(region->GetRequesterKey(),
                              {{c, 10500}, {index, 3000000}, {a, 9000}, {b, 10100}});
    const CommData data{answer.data(), int32_t(answer.size())};
    other->OnCommData(&data, &view_);  // another page's answer
    EXPECT_TRUE(other->Items().empty());
    region->OnCommData(&data, &view_);
    // The index has no star; the stars are sorted by their x values.
    ASSERT_EQ(region->Items().size(), 3u);
    for (const auto& item : region->Items()) EXPECT_NE(item.instrument->codeInfo, index);
    for (size_t i = 1; i < region->Items().size(); ++i)
        EXPECT_LE(region->Items()[i - 1].x, region->Items()[i].x);
    // Taking an answer leaves one star selected without a click.
    int selected = 0;
    for (uint16_t f : region->ItemFlags()) selected += f == kStarSelected;
    EXPECT_EQ(selected, 1);
    // The direction against the previous close: 600000 below, 600002 above.
    ASSERT_EQ(region->Directions().size(), region->Items().size());
    for (size_t i = 0; i < region->Items().size(); ++i) {
        // 600000 last traded at 9000 against 10000, which gives 1; 600002 at 10500 against 10200
        // gives 0. 600001 equals its previous close of 10100 and is not checked.
        if (region->Items()[i].instrument->codeInfo == a) EXPECT_EQ(region->Directions()[i], 1);
        if (region->Items()[i].instrument->codeInfo == c) EXPECT_EQ(region->Directions()[i], 0);
    }
    // A count of data beyond the bytes received reads only what came.
    auto cut = answer;
    const uint32_t huge = 1u << 30;
    std::memcpy(cut.data() + 24, &huge, 4);
    // Five bytes less break the last row, that of 600001. The rows of 600002, the index and 600000
    // remain whole, which makes two stars.
    cut.resize(cut.size() - 5);
    EXPECT_TRUE(region->TakeAnswer(cut.data(), cut.size()));
    EXPECT_EQ(region->Items().size(), 2u);

    figures_test::MemoryCanvas canvas(800, 500);
    // The whole answer replaces the cut one, so the picture and the export below have three stars
    // again.
    region->TakeAnswer(answer.data(), answer.size());
    region->GetFigure()->Draw(canvas.dc(), ui::Rect(0, 0, 800, 500));
    const char* dir = std::getenv("CHART_PNG_DIR");
    const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / "regions_star_field.png";
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));

    // The export lists every star; without stars it reports the lack.
    const std::string file = native_ + "/stars.txt";
    ASSERT_EQ(region->ExportToFile(file.c_str(), 0, 0), 1);
    // Binary mode keeps the bytes as written, so the searches see the file without newline
    // translation.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("分类名称:"), std::string::npos);
    EXPECT_NE(text.str().find("600002\t股票2\t"), std::string::npos);
    EXPECT_NE(text.str().find("; 总:3个"), std::string::npos);
    // The test creates no such folder, so the file cannot be opened.
    EXPECT_EQ(region->ExportToFile((native_ + "/none/x.txt").c_str(), 0, 0), -1);
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    // This region refused the foreign answer above and so has no stars. The hook stands in for the
    // box and returns at once, so nothing waits for a user.
    EXPECT_EQ(other->ExportToFile(file.c_str(), 0, ui::HWND(1)), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "没有任何星空图数据");
}

TEST_F(StarFieldTest, CrossHairKeysStayInsideThePlot) {
    SimulatedExchange exchange;
    auto region = Open();
    const ui::Rect bounds = region->CrossBounds();
    ASSERT_GT(bounds.Width(), 100);
    // One pixel from the left edge, so the second key press has no room left and must stop at the
    // edge.
    region->SetCrossPoint(ui::Point(bounds.left + 1, bounds.top + 30));
    region->OnKeyDown(ui::VK_LEFT, 0, 0, &view_);
    region->OnKeyDown(ui::VK_LEFT, 0, 0, &view_);
    EXPECT_EQ(region->GetCrossPoint().x, bounds.left);  // two pixels asked, one there
    region->OnKeyDown(ui::VK_END, 0, 0, &view_);
    EXPECT_EQ(region->GetCrossPoint().x, bounds.right);
    region->OnKeyDown(ui::VK_RIGHT, 0, 0, &view_);
    EXPECT_EQ(region->GetCrossPoint().x, bounds.right);
    const int y = region->GetCrossPoint().y;
    region->OnKeyDown(ui::VK_UP, 0, 0, &view_);
    // One pixel up unless the top is reached: from top + 30 this gives top + 29.
    EXPECT_EQ(region->GetCrossPoint().y, std::max<int>(bounds.top, y - 1)) << bounds.top << " " << y;
    EXPECT_EQ(region->OnKeyDown('A', 0, 0, &view_), 0);
}


TEST_F(StarFieldTest, AxisTipsFollowThePointerWithTheValuesThere) {
    SimulatedExchange exchange;
    auto region = Open();
    CQXLinear* scale = region->GetFigure()->Scale();
    const ui::Rect plot = scale->GetScaleRect();
    const ui::Rect figure = region->GetFigure()->GetRect();
    const Margins m = scale->GetMargins();
    // The tips are 100 pixels long, so the plot must be large enough for a point where they fit
    // and one where they do not.
    ASSERT_GT(plot.Width(), 300);
    ASSERT_GT(plot.Height(), 300);

    const ui::Point mid(plot.left + 50, plot.top + 60);
    EXPECT_EQ(region->HitTest(mid.x, mid.y, &view_, 0), 0);
    EXPECT_EQ(region->GetCrossPoint().x, mid.x);
    region->OnMouseMove(0, mid.x, mid.y, &view_);
    CDrawTip* xTip = region->GetTimeTip();
    CDrawTip* yTip = region->GetValueTip();
    ASSERT_NE(xTip, nullptr);
    ASSERT_NE(yTip, nullptr);
    region->HitTest(mid.x, mid.y, &view_, 0);
    EXPECT_FALSE(xTip->GetText().empty());
    // The tips share their texts with the point tip: its title holds the X value and its date the
    // Y value.
    EXPECT_EQ(xTip->GetText(), region->GetPointTip().title);
    EXPECT_EQ(yTip->GetText(), region->GetPointTip().date);
    // The X tip starts at the pointer in the X-axis strip, the Y tip hangs below it.
    EXPECT_EQ(xTip->GetRect(), ui::Rect(mid.x, figure.bottom - m.bottom, mid.x + 100, figure.bottom));
    EXPECT_EQ(yTip->GetRect(), ui::Rect(figure.left, mid.y, figure.left + m.left, mid.y + 100));
    EXPECT_TRUE(xTip->IsVisible());
    EXPECT_FALSE(xTip->TestStyle(kTipRightAligned));

    // Near the right and bottom edges they turn back towards the plot.
    const ui::Point corner(plot.right - 20, figure.bottom - m.bottom - 30);
    region->OnMouseMove(0, corner.x, corner.y, &view_);
    EXPECT_EQ(xTip->GetRect().right, corner.x);
    EXPECT_EQ(xTip->GetRect().left, corner.x - 100);
    EXPECT_TRUE(xTip->TestStyle(kTipRightAligned));
    EXPECT_EQ(yTip->GetRect().bottom, corner.y);
    // Never left of the Y axis, never above the top margin.
    region->OnMouseMove(0, plot.left - 30, figure.top + 2, &view_);
    EXPECT_GE(xTip->GetRect().left, figure.left + m.left);
    EXPECT_GE(yTip->GetRect().top, figure.top + m.top);

    // A key move runs the hit search for the new point.
    region->SetCrossPoint(mid);
    const std::string before = xTip->GetText();
    region->OnKeyDown(ui::VK_RIGHT, 0, 0, &view_);
    EXPECT_EQ(xTip->GetRect().left, mid.x + 1);
    EXPECT_EQ(xTip->GetText(), region->GetPointTip().title);

    // Without a view the call must return 0 and not reach for one.
    CCutStarField viewless(nullptr);
    EXPECT_EQ(viewless.ShowInfoMine(0), 0);
}

}  // namespace

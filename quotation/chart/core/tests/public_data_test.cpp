// The display-settings object: defaults, lookups, default copies and the font zoom.
#include "chart/public_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/path.h"
#include "base/registry.h"
#include "chart_test_env.h"

namespace {

// The constructor alone does not load the tables these tests read; InitDefaultColorsAndFonts is
// called for that. The font zoom tests do without it.
class PublicDataTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        data_ = std::make_unique<CPublicData>();
        data_->InitDefaultColorsAndFonts();
    }
    void TearDown() override {
        data_.reset();
        ChartCoreTest::TearDown();
    }
    std::unique_ptr<CPublicData> data_;
};

TEST_F(PublicDataTest, ListsAndLookupsFollowTheDefaultTables) {
    // Each list has as many default copies as entries, which is what restoring a changed scheme
    // relies on.
    EXPECT_EQ(data_->GetColorPropertyList().size(), 103u);
    EXPECT_EQ(data_->GetFontPropertyList().size(), 21u);
    EXPECT_EQ(data_->GetSettingList().size(), 52u);
    EXPECT_EQ(data_->GetColorDefaults().defaults.size(), 103u);
    EXPECT_EQ(data_->GetFontDefaults().defaults.size(), 21u);
    EXPECT_EQ(data_->GetSettingDefaults().defaults.size(), 52u);

    EXPECT_EQ(data_->FindColorProperty(47), nullptr);  // "图形背景" is not listed
    EXPECT_EQ(data_->FindColorProperty(45), nullptr);
    EXPECT_EQ(data_->FindColorProperty(2), nullptr);
    ASSERT_NE(data_->FindColorProperty(119), nullptr);
    // Both lookups must return the same object, not equal copies, so a colour changed through one
    // is seen through the other. Index 22 is the last line colour, and 23 gives null.
    EXPECT_EQ(data_->FindColorProperty(119), data_->GetIndicatorLineColor(22));
    EXPECT_EQ(data_->colors[9].id, 2);  // unlisted, reached as a member
    EXPECT_EQ(data_->colors[17].colour, 0x3C3CFFu);
    EXPECT_EQ(data_->GetIndicatorLineColor(23), nullptr);
    // An index this large must be refused as it is; cut down to its low bits it would become 1 and
    // find a colour.
    EXPECT_EQ(data_->GetIndicatorLineColor(0x8001), nullptr);
    EXPECT_EQ(data_->GetIndicatorLineColor(0)->name, "缺省指标线1");

    // GetSetting is asked with setting ids such as 26213, FindSettingProperty with list indexes
    // such as 4017.
    EXPECT_EQ(data_->GetSetting(26213)->name, "快速隐藏时候显示提示");
    EXPECT_EQ(data_->GetSetting(26213)->value, "1");
    EXPECT_EQ(data_->GetSetting(26217)->name, "关闭系统时候保存布局");
    EXPECT_EQ(data_->GetSetting(26211)->name, "关闭系统时候显示提示");
    EXPECT_EQ(data_->GetSetting(12345), nullptr);
    EXPECT_EQ(data_->GetSetting(26228)->value, "131194");
    EXPECT_EQ(data_->FindSettingProperty(4018), nullptr);
    EXPECT_EQ(data_->FindSettingProperty(4017)->name, "行情报价, 有行情更新时高亮显示");
    // 4000 to 4052 spans 53 numbers for 52 settings; the gap is 4018, looked up above without
    // result.
    EXPECT_EQ(data_->GetSettingList().front()->listIndex, 4000);
    EXPECT_EQ(data_->GetSettingList().back()->listIndex, 4052);

    EXPECT_EQ(data_->chartOptions, kDefaultChartOptions);
    EXPECT_EQ(data_->maxPriceDecimals, 3);
    EXPECT_EQ(data_->dynTipBkColor->id, 139);
    EXPECT_EQ(data_->dynTipTextColor->id, 140);
    EXPECT_EQ(data_->dynTipFont->id, 2018);
    EXPECT_NE(data_->cursors[0], 0u);
    EXPECT_EQ(data_->cursors[3], 0u);
    EXPECT_EQ(data_->cursors[16], 0u);
    EXPECT_EQ(data_->GetSelfBlockName(), "自选板块");
    EXPECT_NE(data_->GetFont(2014), 0u);
    EXPECT_EQ(data_->titleFillColor.id, 92);
    // An id of 0 does not mean the font is unusable: its handle is still created.
    EXPECT_EQ(data_->boldWorkFont.id, 0);
    EXPECT_NE(FontHandleOf(data_->boldWorkFont), 0u);
}

TEST_F(PublicDataTest, RestoringTheDefaultsUndoesAChangedScheme) {
    ColorProperty* rise = data_->FindColorProperty(kColorRise);
    ASSERT_NE(rise, nullptr);
    rise->colour = 0x123456;
    data_->GetSetting(26165)->value = "30";
    data_->RestoreDefaultColors();
    data_->RestoreDefaultSettings();
    // rise was fetched before the restore and is read after it, so the defaults must be written
    // into the existing objects and not replace them.
    EXPECT_EQ(rise->colour, 0x3C3CFFu);
    EXPECT_EQ(data_->GetSetting(26165)->value, "1");
}

// Only the first character counts, so "10" matches "1" just as a value with a label after the
// number does. An empty value matches nothing.
TEST(TavSettingPropertyTest, FirstCharEqualsComparesOnlyNonEmptyFirstBytes) {
    TavSettingProperty s(4000, "x", 1, SettingKind::kControl, "");
    EXPECT_FALSE(s.FirstCharEquals("1"));
    for (const char* v : {"1", "10", "1, 单窗口风格"}) {
        s.value = v;
        EXPECT_TRUE(s.FirstCharEquals("1")) << v;
    }
    s.value = "0";
    EXPECT_FALSE(s.FirstCharEquals("1"));
}

TEST(SettingMapTest, ASecondItemOfAnIdLeavesTheFirstInTheMap) {
    SettingList list;
    SettingMap map;
    TavSettingProperty* first =
        TavSettingProperty::Make(4000, "a", 7, &list, SettingKind::kControl, "1", &map);
    TavSettingProperty::Make(4001, "b", 7, &list, SettingKind::kControl, "2", &map);
    // Both items share id 7. The map keeps the first, while the list and its default copies take
    // both, so the second can be reached through the list alone.
    EXPECT_EQ(map.at(7), first);
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.defaults.size(), 2u);
}

// The zoom factor lives under the current user's registry key, which outlasts the process, so the
// tests delete it to start or finish without one.
class FontZoomTest : public ChartCoreTest {
  protected:
    base::RegistryKey Key() const {
        return base::RegistryKey(base::RegistryRoot::kCurrentUser, kFontZoomKeyPath);
    }
    // The size is a parameter so that a value of the wrong length can be stored. A failed ASSERT
    // here leaves just this helper, not the test that called it.
    void Store(const void* bytes, size_t size) { ASSERT_TRUE(Key().SetBinary("Font Zoom", bytes, size)); }
};

TEST_F(FontZoomTest, StoredFactorIsTakenOnlyWhenSane) {
    struct Case {
        // 1.25 is accepted although stepping stops at 1.2, so the check on a stored value is
        // looser than the step limit. Zero, negative, huge and NaN values fall back to 1.0.
        float stored;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {1.25f, 1.25f}, {1e30f, 1.0f}, {-1.0f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {0.8f, 0.8f}};
    for (const Case& c : cases) {
        Store(&c.stored, sizeof c.stored);
        CPublicData data;
        EXPECT_EQ(data.GetFontZoom(), c.expected) << c.stored;
    }
    // Two bytes cannot hold a float, so the value is refused for its size and the factor stays
    // 1.0.
    const uint16_t shortValue = 1;
    Store(&shortValue, sizeof shortValue);
    EXPECT_EQ(CPublicData().GetFontZoom(), 1.0f);
    Key().Delete();
    EXPECT_EQ(CPublicData().GetFontZoom(), 1.0f);
}

TEST_F(FontZoomTest, StepsStayWithinTheBoundsAndAreWrittenBackToAnExistingKey) {
    Key().Delete();
    {
        CPublicData data;
        // The result says whether the factor changed. At 1.0 a reset does nothing and gives false;
        // after 1.1 and 1.2 a further step up is refused, while a reset gives true. Two steps down
        // then reach 0.8.
        EXPECT_FALSE(data.AdjustFontZoom(0));
        EXPECT_TRUE(data.AdjustFontZoom(1));
        EXPECT_TRUE(data.AdjustFontZoom(1));
        EXPECT_FLOAT_EQ(data.GetFontZoom(), 1.2f);
        EXPECT_TRUE(data.IsFontZoomAtLimit(true));
        EXPECT_FALSE(data.AdjustFontZoom(1));
        EXPECT_TRUE(data.AdjustFontZoom(0));
        EXPECT_TRUE(data.AdjustFontZoom(-1));
        EXPECT_TRUE(data.AdjustFontZoom(-1));
        EXPECT_FLOAT_EQ(data.GetFontZoom(), 0.8f);
        EXPECT_TRUE(data.IsFontZoomAtLimit(false));
        EXPECT_FALSE(data.IsFontZoomAtLimit(true));
    }
    EXPECT_FALSE(Key().Exists());  // the key is never created

    const float start = 1.25f;
    Store(&start, sizeof start);
    {
        CPublicData data;
        // 1.25 lies above the top step, so it counts as being at the limit and cannot grow. A step
        // down subtracts 0.1 from the stored value itself, giving 1.15, without first pulling it
        // back to 1.2.
        EXPECT_TRUE(data.IsFontZoomAtLimit(true));
        EXPECT_FALSE(data.AdjustFontZoom(1));
        EXPECT_TRUE(data.AdjustFontZoom(-1));
    }
    // Read after data is destroyed, so the check holds whether the factor is written at the step
    // or on destruction.
    auto bytes = Key().GetBinary("Font Zoom");
    ASSERT_TRUE(bytes && bytes->size() == 4);
    float stored = 0;
    std::memcpy(&stored, bytes->data(), 4);
    EXPECT_FLOAT_EQ(stored, 1.15f);
    Key().Delete();
}

TEST_F(PublicDataTest, FormulaLookupsGiveNothingBeforeTheSharedContext) {
    // No formula table exists until BuildFormulaSharedContext has run, and a lookup before that
    // must give null.
    EXPECT_EQ(data_->FindExpValue("MACD", 1), nullptr);
    EXPECT_EQ(data_->FindExpression("macd", 1), nullptr);
}

}  // namespace

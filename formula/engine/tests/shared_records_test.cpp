/*
 * Checks the records that the formula engine shares with its host: result items, cells with
 * attachments, series, node lists, line properties and smaller value records. Memory for the
 * shared objects comes and goes through a pair of global hooks. The CountingHooks fixture puts
 * counting versions of them in place, and its tests compare the number of frees per object type to
 * show who owns a block and when it is released. The remaining tests look at values, limits and
 * copies.
 */
#include "formula/shared_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data_host_double.h"

namespace {

// Counts what goes through the hooks, and passes it on to the client's functions.
int g_frees[8];
void* CountingAlloc(intptr_t value, int type) { return AllocSharedObject(value, type); }
// The range check protects the counter array alone; an object of a type outside it is still freed,
// just not counted.
void CountingFree(void* object, int type) {
    if (type >= 0 && type < 8) ++g_frees[type];
    FreeSharedObject(object, type);
}

class CountingHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counters are global and would otherwise carry over from the test before.
        std::memset(g_frees, 0, sizeof g_frees);
        SetSharedObjectHooks(CountingAlloc, CountingFree);
    }
    // The locals of a test body are destroyed before this runs, so what they free in their
    // destructors still passes through the counting hook.
    void TearDown() override { SetSharedObjectHooks(nullptr, nullptr); }
};

}  // namespace

TEST_F(CountingHooks, ResultItemResizeKeepsCellsOfTheSameCount) {
    FormulaResultItem item;
    item.Resize(5, 1.0);
    ASSERT_EQ(item.count, 5);
    TavDrawData* cells = item.cells;
    // With an unchanged count the block is reused and its cells are overwritten with the fill
    // value, so pointers to the cells stay valid. A different count replaces the block.
    item.Resize(5, kFormulaNoValue);
    EXPECT_EQ(item.cells, cells);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(item.cells[i].HasValue());
    item.Resize(3, 2.0);
    EXPECT_EQ(item.count, 3);
    EXPECT_EQ(item.cells[2].value(), 2.0);
    item.Resize(0, 0.0);
    EXPECT_EQ(item.cells, nullptr);
    EXPECT_EQ(item.count, 0);
    // The two frees are the steps from 5 to 3 and from 3 to 0; the resize from 5 to 5 freed
    // nothing.
    EXPECT_EQ(g_frees[kSharedCellArray], 2);
}

TEST_F(CountingHooks, BorrowedCellsAreNeverFreed) {
    TavDrawData series[4];
    {
        FormulaResultItem item;
        // These cells live on the stack, so handing them to the free hook would be an error. The
        // style flag added below is what keeps the item from doing it.
        item.cells = series;
        item.count = 4;
        item.AddStyle(FormulaResultItem::kBorrowedCells);
        item.Release();
        EXPECT_EQ(item.cells, nullptr);
        // The flag is not added again here: it survives Release, and the destructor depends on it
        // to leave the cells alone.
        item.cells = series;
        item.count = 4;
    }  // the destructor releases too
    EXPECT_EQ(g_frees[kSharedCellArray], 0);

    // Cells made by the item after it borrowed are its own again.
    FormulaResultItem item;
    item.cells = series;
    item.count = 4;
    item.AddStyle(FormulaResultItem::kBorrowedCells);
    series[0] = 9.0;
    item.Resize(4, 0.0);  // the same count: still new cells, the lender's stay as they are
    EXPECT_NE(item.cells, series);
    EXPECT_EQ(series[0].value(), 9.0);
    // Making new cells also drops the flag. Without that the item would treat its own block as
    // borrowed and leak it; so the Release below counts one free.
    EXPECT_EQ(item.TestStyle(FormulaResultItem::kBorrowedCells), 0u);
    item.Release();
    EXPECT_EQ(g_frees[kSharedCellArray], 1);
}

TEST_F(CountingHooks, ResultItemInitFromTakesOnlyThePointers) {
    FormulaCalcContext context;
    FormulaResultItem caller(FormulaResultItem::kSingleBar | FormulaResultItem::kReportErrors);
    caller.source = reinterpret_cast<CQXDataSource*>(&context);  // only compared
    caller.context = &context;
    caller.index = 7;
    FormulaResultItem argument(3);
    argument.Resize(2, 1.0);
    // The item first gives up what it had: its cells are freed and its style goes from 3 to 0.
    // From the caller it takes the source and the context, but neither the style flags nor the
    // index 7.
    argument.InitFrom(&caller);
    EXPECT_EQ(argument.style, 0u);
    EXPECT_EQ(argument.index, 0);
    EXPECT_EQ(argument.cells, nullptr);
    EXPECT_EQ(argument.source, caller.source);
    EXPECT_EQ(argument.context, &context);
    EXPECT_FALSE(argument.value.HasValue());
    EXPECT_EQ(g_frees[kSharedCellArray], 1);
    // A null caller clears the pointers instead of keeping the old ones.
    argument.InitFrom(nullptr);
    EXPECT_EQ(argument.source, nullptr);
}

TEST(ResultItem, WithoutAllocationHookNoCellsAreMade) {
    // The test environment installs the host's hooks for every test; take them away here.
    auto* alloc = GetSharedAllocHook();
    auto* release = GetSharedFreeHook();
    SetSharedObjectHooks(nullptr, nullptr);
    FormulaResultItem item;
    // Without a hook the count stays 0 and does not become 10, so a loop over count never reaches
    // cells that were not made.
    item.Resize(10, 0.0);
    EXPECT_EQ(item.cells, nullptr);
    EXPECT_EQ(item.count, 0);
    // The hooks are global, so the saved pair is put back for the tests that follow.
    SetSharedObjectHooks(alloc, release);
}

TEST_F(CountingHooks, CellsCopyTheirAttachmentsThroughTheHost) {
    // The number is the first argument divided by the second: 12345 / 1000 = 12.345.
    TavDrawData cell = TavDrawData::FromScaled(12345, 1000);
    EXPECT_DOUBLE_EQ(cell.value(), 12.345);
    EXPECT_EQ(cell.attachment(), nullptr);

    // The untyped pointer is first cast to the base type of the buffer and then down to the
    // attachment, because a direct cast would skip any adjustment between the two.
    auto* attachment = static_cast<FormulaCellAttachment*>(
        static_cast<FormulaCellBuffer*>(SharedAlloc(0, kSharedCellBuffer)));
    ASSERT_NE(attachment, nullptr);
    attachment->kind = 3;
    attachment->number = 2.5;
    attachment->SetText("文字");
    // From here the cell owns the attachment; ReleaseBuffer at the end frees it, not the test.
    cell.SetAttachment(attachment);

    TavDrawData copy;
    // Assign duplicates the attachment as well, so both cells own one and can release it
    // independently.
    copy.Assign(cell);
    EXPECT_DOUBLE_EQ(copy.value(), 12.345);
    ASSERT_NE(copy.attachment(), nullptr);
    EXPECT_NE(copy.attachment(), attachment);
    EXPECT_EQ(copy.attachment()->kind, 3);
    EXPECT_EQ(copy.attachment()->GetText(), "文字");

    // A plain copy takes the number only.
    TavDrawData plain(cell);
    EXPECT_EQ(plain.attachment(), nullptr);

    // Copying a null attachment frees the one the cell had, which is the first of the two frees
    // counted below.
    copy.CopyAttachment(nullptr);
    EXPECT_EQ(copy.attachment(), nullptr);
    // An empty text is kept as a null pointer, not as a block with just a terminator.
    attachment->SetText("");
    EXPECT_EQ(attachment->text, nullptr);
    cell.ReleaseBuffer();
    EXPECT_EQ(g_frees[kSharedCellBuffer], 2);
}

TEST(SeriesBuffer, ResizeKeepsOldCellsOnlyWhenAsked) {
    SeriesBuffer series;
    series.Resize(2, 0, false);
    series.data()[0] = 1.0;
    series.data()[1] = 2.0;
    // The arguments are the new count, the old count as the owner knows it, and whether to keep
    // the old cells. Growing from 2 to 3 keeps both numbers, and the added cell has no value.
    series.Resize(3, 2, true);
    ASSERT_EQ(series.count(), 3);
    EXPECT_EQ(series.data()[0].value(), 1.0);
    EXPECT_EQ(series.data()[1].value(), 2.0);
    EXPECT_FALSE(series.data()[2].HasValue());

    series.Resize(4, 3, false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(series.data()[i].HasValue());

    series.data()[0] = 5.0;
    series.Resize(4, 4, true);  // the same count: every cell without value
    EXPECT_FALSE(series.data()[0].HasValue());

    // The owner's count is not trusted: the block's own count decides.
    series.Resize(6, 6, true);
    EXPECT_EQ(series.count(), 6);
    series.Resize(0, 6, true);
    EXPECT_EQ(series.data(), nullptr);
    EXPECT_EQ(series.count(), 0);
}

TEST(FormulaNodeList, GetAtOutsideTheListIsNull) {
    FormulaNodeList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    nodElement* a = reinterpret_cast<nodElement*>(0x10);  // only stored, never used
    nodElement* b = reinterpret_cast<nodElement*>(0x20);
    nodElement* c = reinterpret_cast<nodElement*>(0x30);
    list.Add(a);
    // A null node is ignored by Add and by InsertAt, so it neither takes a place nor moves the
    // others. The list is a, c when b goes in at index 1, which gives a, b, c.
    list.Add(nullptr);
    list.Add(c);
    list.InsertAt(1, b);
    list.InsertAt(0, nullptr);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0), a);
    EXPECT_EQ(list.GetAt(1), b);
    EXPECT_EQ(list.GetAt(2), c);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST_F(CountingHooks, LinePropertyCellsAndValues) {
    CLineProperty line;
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(line.lineNumber, -1);
    EXPECT_EQ(line.colour.id, -1);
    EXPECT_EQ(line.colour.colour, 0xFFFFFFu);
    line.Resize(4, 0);
    ASSERT_EQ(line.count, 4);
    TavDrawData* cells = line.cells;
    line.cells[0] = -2.9;
    line.cells[1] = 3.99;
    // Unlike a result item, a line is also told the old count. The cells are reused when it
    // matches the new one, as here; with 7 instead of 4 further down, they are made anew.
    line.Resize(4, 4);  // the same count: the cells stay and lose their values
    EXPECT_EQ(line.cells, cells);
    EXPECT_EQ(line.GetIntAt(0), 0);
    line.cells[0] = -2.9;
    line.cells[1] = 3.99;
    // The fraction is cut toward zero, so -2.9 gives -2 and not -3. A result of 0 can also mean an
    // empty cell or an index outside the line.
    EXPECT_EQ(line.GetIntAt(0), -2);
    EXPECT_EQ(line.GetIntAt(1), 3);
    EXPECT_EQ(line.GetIntAt(2), 0);  // no value
    EXPECT_EQ(line.GetIntAt(4), 0);  // outside the cells
    EXPECT_EQ(line.GetIntAt(-1), 0);
    line.Resize(4, 7);  // the caller's count differs: new cells
    EXPECT_EQ(line.count, 4);

    // The bounds start crossed, the lower at the largest int and the upper at the smallest, so
    // that the first value compared with them can replace both.
    line.ResetBounds();
    EXPECT_EQ(line.lowerBound.value(), 2147483647.0);
    EXPECT_EQ(line.upperBound.value(), -2147483648.0);
    line.AddStyle(0x200000 | 0x100);
    line.RemoveStyle(0x100);
    EXPECT_EQ(line.TestStyle(0xFFFFFFFF), 0x200000u);

    // The string comes from the host under its own type number and must go back under the same
    // one, which the counter for that type confirms.
    line.formatText = static_cast<std::string*>(SharedAlloc(0, kSharedEmptyText));
    line.ReleaseHostString();
    EXPECT_EQ(line.formatText, nullptr);
    EXPECT_EQ(g_frees[kSharedEmptyText], 1);
}

TEST(SarState, HasValueOnlyAtItsBar) {
    SarState fresh;
    EXPECT_EQ(fresh.bar, -1);
    EXPECT_EQ(fresh.value, -1.0);
    // The two int limits stand for no value even at the right bar. Bar -1 means unset, so it fails
    // even when bar -1 is asked for.
    const struct {
        int32_t bar;
        double value;
        int32_t at;
        int expected;
    } cases[] = {
        {5, -2147483648.0, 5, 0}, {5, 2147483647.0, 5, 0}, {5, 12.5, 5, 1},
        {5, 12.5, 4, 0},          {-1, 12.5, -1, 0},       {-1, 12.5, 0, 0},
    };
    for (const auto& c : cases) {
        SarState state;
        state.bar = c.bar;
        state.value = c.value;
        EXPECT_EQ(state.HasValueAt(c.at), c.expected) << c.bar << " " << c.value << " " << c.at;
    }
}

TEST(WizardResultData, TextCodeAndItem) {
    WizardResultData data;
    EXPECT_EQ(data.kind, -1);
    EXPECT_TRUE(data.IsEmpty());
    // The text is cut to 255 characters, which leaves room for the terminating zero.
    data.SetText(std::string(300, 'x'));
    EXPECT_EQ(std::strlen(data.text), 255u);
    EXPECT_TRUE(data.HasText());

    const CodeInfo code(0x1100, "600000");
    data.SetCode(&code);
    EXPECT_FALSE(data.HasText());  // setting clears first
    EXPECT_EQ(data.code, code);
    EXPECT_FALSE(data.IsEmpty());

    StockSourceItem item;
    item.kind = StockSourceItem::kKindBlockByName;
    std::memcpy(item.name, "自选股", 6);
    item.markets[11] = 0x1200;
    // Text, code and item exclude one another: setting the item empties the code, just as setting
    // the code emptied the text.
    data.SetItem(&item);
    EXPECT_TRUE(data.code.IsEmpty());
    EXPECT_EQ(data.item.kind, 0x300);
    EXPECT_EQ(data.item.markets[11], 0x1200);

    WizardResultData other;
    other.kind = 4;
    other.CopyFrom(&data);
    EXPECT_EQ(other.kind, 4);  // the kind is not copied
    EXPECT_EQ(other.item.kind, 0x300);
    // A null source clears the content, unlike a copy that ignores null.
    other.CopyFrom(nullptr);
    EXPECT_EQ(other.item.kind, 0);

    data.kind = 2;
    // Reset also puts the kind back to -1, on top of emptying the content.
    data.Reset();
    EXPECT_EQ(data.kind, -1);
    EXPECT_EQ(data.item.markets[11], 0);
    EXPECT_TRUE(data.IsEmpty());
}

TEST(SmallRecords, ConstructionAndCopies) {
    OpenExpressParam open(7);
    EXPECT_EQ(open.kind, 7u);
    EXPECT_EQ(open.data, nullptr);
    EXPECT_EQ(open.first, 0);

    WizardPlacement placement;
    placement.left = 5;
    placement.flags = WizardPlacement::kKeepLeft | WizardPlacement::kKeepBottom;
    // TestFlags returns the matching bits themselves, here 8, and not 1 or true.
    EXPECT_EQ(placement.TestFlags(WizardPlacement::kKeepBottom), 8u);
    placement.Clear();
    EXPECT_EQ(placement.left, 0);
    EXPECT_EQ(placement.flags, 0u);

    ParamRangeRecord a;
    a.first = 1;
    a.second = 2;
    a.third = 3;
    a.fourth = 4;
    a.text = "text";
    ParamRangeRecord b;
    // The four numbers are copied; the text stays with its record.
    b.CopyValues(a);
    EXPECT_EQ(b.fourth, 4);
    EXPECT_EQ(b.third, 3);
    EXPECT_TRUE(b.text.empty());

    FontProperty font;
    EXPECT_EQ(font.id, -1);
    font.font = std::make_unique<base::Object>();
    font.ReleaseFont();
    EXPECT_EQ(font.font, nullptr);

    // The low byte alone does not decide: 0x1100 counts as an index, while 0x1000 and 0x6100 end
    // in the same 00 and do not.
    EXPECT_TRUE(IsIndexInstrument(0x1100));
    EXPECT_TRUE(IsIndexInstrument(0x120E));
    EXPECT_FALSE(IsIndexInstrument(0x1101));
    EXPECT_FALSE(IsIndexInstrument(0x1000));
    EXPECT_FALSE(IsIndexInstrument(0x6100));
}

/*
 * Exercises AllocSharedObject and FreeSharedObject, where the type constant decides what the
 * integer argument means: a byte or cell count, the address of an array to append to, or the
 * address of an object to copy. Objects own nested parts, such as a cell's buffer or a buffer's
 * text and cells, and release them through hooks that are shared by the whole process. The hooks
 * must therefore be set before anything with parts is freed, and they are cleared when a test
 * ends. Mistakes in these ownership chains, such as leaks and double frees, show under ASan more
 * than in the expectations.
 */
#include "common/formula_shared_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The objects made here free their parts through the process-wide hooks, as in the program.
class SharedObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override { SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject); }
    void TearDown() override { SetSharedObjectHooks(nullptr, nullptr); }
};

TEST_F(SharedObjectsTest, ZeroedBytes) {
    // A byte count of zero or less gives null, not an empty block, and freeing null at the end of
    // the test does nothing.
    EXPECT_EQ(AllocSharedObject(0, kSharedBytes), nullptr);
    EXPECT_EQ(AllocSharedObject(-3, kSharedBytes), nullptr);
    auto* bytes = static_cast<unsigned char*>(AllocSharedObject(5, kSharedBytes));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[i], 0);
    FreeSharedObject(bytes, kSharedBytes);
    FreeSharedObject(nullptr, kSharedBytes);
}

TEST_F(SharedObjectsTest, BlocksAppendedToArrays) {
    EXPECT_EQ(AllocSharedObject(0, kSharedInfoIndex), nullptr);
    EXPECT_EQ(AllocSharedObject(0, kSharedIndexList), nullptr);

    InfoIndexArray blocks;
    // The array's address travels as an integer. The new block is both returned and appended, so
    // two pointers lead to one block and it must be freed once.
    void* block = AllocSharedObject(reinterpret_cast<intptr_t>(&blocks), kSharedInfoIndex);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], block);
    FreeSharedObject(block, kSharedInfoIndex);  // the array entry stays; it is the caller's

    InfoIndexListArray lists;
    auto* list = static_cast<InfoIndexList*>(
        AllocSharedObject(reinterpret_cast<intptr_t>(&lists), kSharedIndexList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(list->count, 0);
    EXPECT_TRUE(list->entries.empty());
    // This block goes into the list's own array, so it belongs to the list and must not be freed
    // separately.
    ASSERT_NE(AllocSharedObject(reinterpret_cast<intptr_t>(&list->entries), kSharedInfoIndex),
              nullptr);
    FreeSharedObject(list, kSharedIndexList);  // frees its own blocks (checked under ASan)
}

TEST_F(SharedObjectsTest, CellArrays) {
    EXPECT_EQ(AllocSharedObject(0, kSharedCellArray), nullptr);
    // A positive count can fail too: 2^28 = 268435456 cells are refused with null.
    EXPECT_EQ(AllocSharedObject(intptr_t{1} << 28, kSharedCellArray), nullptr);
    auto* cells = static_cast<FormulaValueCell*>(AllocSharedObject(3, kSharedCellArray));
    ASSERT_NE(cells, nullptr);
    for (int i = 0; i < 3; ++i) {
        // A fresh cell holds 2147483647.0, the mark for "no value", because zero would be a valid
        // number.
        EXPECT_EQ(cells[i].value(), 2147483647.0);
        EXPECT_EQ(cells[i].buffer(), nullptr);
    }
    // A cell's buffer goes with the array.
    cells[1].SetBuffer(static_cast<FormulaCellBuffer*>(AllocSharedObject(0, kSharedCellBuffer)));
    FreeSharedObject(cells, kSharedCellArray);
    FreeSharedObject(nullptr, kSharedCellArray);
}

// Large arrays are kept for the next request of their size after a free: what comes back must
// be as new, and buffers held by the cells of a freed array still go through the free hook.
int g_bufferFrees = 0;
// Takes the place of the free hook. Buffers released by an array arrive here, while the test's
// direct FreeSharedObject calls do not, so the count shows what the owners released.
void CountBufferFrees(void* object, int type) {
    if (type == kSharedCellBuffer && object != nullptr) ++g_bufferFrees;
    FreeSharedObject(object, type);
}

TEST_F(SharedObjectsTest, LargeCellArraysComeBackAsNew) {
    SetSharedObjectHooks(&AllocSharedObject, &CountBufferFrees);
    g_bufferFrees = 0;
    constexpr int kCount = 100000;
    auto* cells = static_cast<FormulaValueCell*>(AllocSharedObject(kCount, kSharedCellArray));
    ASSERT_NE(cells, nullptr);
    // Every cell is made dirty, so an array handed out again without a full reset is noticed.
    for (int i = 0; i < kCount; ++i) cells[i] = i;
    // The buffer sits in the last cell, so the release has to look through the array to its end.
    cells[kCount - 1].SetBuffer(
        static_cast<FormulaCellBuffer*>(AllocSharedObject(0, kSharedCellBuffer)));
    FreeSharedObject(cells, kSharedCellArray);
    EXPECT_EQ(g_bufferFrees, 1);

    // The first round follows a free of a fully written array, the second a free after a single
    // write to cell 7. Both must deliver cells without values or buffers.
    for (int round = 0; round < 2; ++round) {
        cells = static_cast<FormulaValueCell*>(AllocSharedObject(kCount, kSharedCellArray));
        ASSERT_NE(cells, nullptr);
        int dirty = 0;
        for (int i = 0; i < kCount; ++i) {
            if (cells[i].value() != 2147483647.0 || cells[i].buffer() != nullptr) ++dirty;
        }
        EXPECT_EQ(dirty, 0);
        cells[7] = 1.0;
        FreeSharedObject(cells, kSharedCellArray);
    }
    // Still 1: a stale pointer left in cell 99999 would have sent the old buffer to the hook
    // again.
    EXPECT_EQ(g_bufferFrees, 1);
}

TEST_F(SharedObjectsTest, Texts) {
    auto* empty = static_cast<std::string*>(AllocSharedObject(0, kSharedEmptyText));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, "");
    // A copy of no source is an empty string, not null, so the result can be dereferenced.
    auto* none = static_cast<std::string*>(AllocSharedObject(0, kSharedTextCopy));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(*none, "");
    const std::string source = "abc";
    auto* copy = static_cast<std::string*>(
        AllocSharedObject(reinterpret_cast<intptr_t>(&source), kSharedTextCopy));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(*copy, "abc");
    FreeSharedObject(empty, kSharedEmptyText);
    FreeSharedObject(none, kSharedTextCopy);
    FreeSharedObject(copy, kSharedTextCopy);
}

TEST_F(SharedObjectsTest, CellBufferDeepCopy) {
    auto* source = static_cast<FormulaCellBuffer*>(AllocSharedObject(0, kSharedCellBuffer));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->kind, 0);
    EXPECT_EQ(source->text, nullptr);
    EXPECT_EQ(source->cells, nullptr);
    source->kind = 3;
    source->c = 7;
    source->number = 1.5;
    const std::string label = "DRAWTEXT";
    source->text = static_cast<std::string*>(
        AllocSharedObject(reinterpret_cast<intptr_t>(&label), kSharedTextCopy));
    source->cells = static_cast<FormulaValueCell*>(AllocSharedObject(2, kSharedCellArray));
    source->count = 2;
    source->cells[0] = 10.0;
    // A buffer inside a cell of another buffer, so the copy has to go two levels down.
    auto* inner = static_cast<FormulaCellBuffer*>(AllocSharedObject(0, kSharedCellBuffer));
    inner->number = 42.0;
    source->cells[1].SetBuffer(inner);

    // For this type zero makes an empty buffer, while an address makes a deep copy of the buffer
    // found there.
    auto* copy = static_cast<FormulaCellBuffer*>(
        AllocSharedObject(reinterpret_cast<intptr_t>(source), kSharedCellBuffer));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, 3);
    EXPECT_EQ(copy->c, 7);
    EXPECT_EQ(copy->number, 1.5);
    ASSERT_NE(copy->text, nullptr);
    EXPECT_NE(copy->text, source->text);
    EXPECT_EQ(*copy->text, "DRAWTEXT");
    ASSERT_EQ(copy->count, 2);
    ASSERT_NE(copy->cells, source->cells);
    EXPECT_EQ(copy->cells[0].value(), 10.0);
    EXPECT_EQ(copy->cells[0].buffer(), nullptr);
    ASSERT_NE(copy->cells[1].buffer(), nullptr);
    EXPECT_NE(copy->cells[1].buffer(), inner);
    EXPECT_EQ(copy->cells[1].buffer()->number, 42.0);

    // The source goes first, so any part still shared with the copy would now be dangling.
    FreeSharedObject(source, kSharedCellBuffer);
    EXPECT_EQ(*copy->text, "DRAWTEXT");  // the copy owns its own parts
    FreeSharedObject(copy, kSharedCellBuffer);
    FreeSharedObject(nullptr, kSharedCellBuffer);
}

TEST_F(SharedObjectsTest, UnknownTypes) {
    EXPECT_EQ(AllocSharedObject(5, 7), nullptr);
    EXPECT_EQ(AllocSharedObject(5, -1), nullptr);
    int untouched = 1;
    // The address of a local variable: passing it on to a real release would damage the heap, so
    // an unknown type must leave the object alone.
    FreeSharedObject(&untouched, 7);
    EXPECT_EQ(untouched, 1);
}

TEST(FormulaValueCellTest, ValuesAndCopies) {
    // A plain TEST has no fixture, so the hooks are set and cleared by hand.
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    FormulaValueCell none;
    EXPECT_EQ(none.value(), FormulaValueCell::kNoValue);
    FormulaValueCell cell(-2.75);
    // The fraction is cut toward zero, so -2.75 gives -2 and not -3. Values outside the int range
    // stop at its limits, as 1e12 does below.
    EXPECT_EQ(cell.IntValue(), -2);
    EXPECT_EQ(FormulaValueCell(-2147483648.0).IntValue(), -2147483647 - 1);
    EXPECT_EQ(FormulaValueCell(1e12).IntValue(), 2147483647);
    cell.SetBuffer(static_cast<FormulaCellBuffer*>(AllocSharedObject(0, kSharedCellBuffer)));
    FormulaCellBuffer* buffer = cell.buffer();
    cell = 3.0;  // a number replaces the value and keeps the buffer
    EXPECT_EQ(cell.buffer(), buffer);
    // Copying a cell takes its number and leaves the buffer behind, since two cells holding one
    // buffer would both release it.
    FormulaValueCell copy(cell);
    EXPECT_EQ(copy.value(), 3.0);
    EXPECT_EQ(copy.buffer(), nullptr);
    SetSharedObjectHooks(nullptr, nullptr);
    // Without hooks nothing is made.
    EXPECT_EQ(SharedAlloc(5, kSharedBytes), nullptr);
    // The buffer is released through the hooks, so they return first. It has to go before they are
    // cleared again, because the cell outlives that last call.
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    cell.ReleaseBuffer();
    EXPECT_EQ(cell.buffer(), nullptr);
    SetSharedObjectHooks(nullptr, nullptr);
}

}  // namespace

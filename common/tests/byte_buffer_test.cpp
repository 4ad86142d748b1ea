/*
 * Checks ByteBuffer: resizing, storing text, leaving the data to the caller, and using a given
 * pair of allocation functions. Two counters record the calls of that pair.
 */
#include "common/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int g_allocs = 0;
int g_frees = 0;
void* CountingAlloc(long size, int type) {
    EXPECT_EQ(type, 0);
    ++g_allocs;
    // The trailing parentheses zero the memory.
    return new uint8_t[static_cast<size_t>(size)]();
}
void CountingFree(void* data, int type) {
    EXPECT_EQ(type, 0);
    ++g_frees;
    delete[] static_cast<uint8_t*>(data);
}

TEST(ByteBufferTest, ResizeAndFree) {
    ByteBuffer b;
    EXPECT_FALSE(b.IsValid());
    b.Resize(8);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.size(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.data()[i], 0);
    b.data()[0] = 7;
    uint8_t* before = b.data();
    b.Resize(8);  // same size: unchanged
    EXPECT_EQ(b.data(), before);
    EXPECT_EQ(b.data()[0], 7);
    b.Resize(0);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.data(), nullptr);
    b.Resize(-3);
    EXPECT_EQ(b.size(), 0);
}

TEST(ByteBufferTest, SetTextEndsWithNul) {
    ByteBuffer b;
    b.SetText("中文ab");
    // Each Chinese character takes two bytes here, so the size is 2 * 2 + 2 + 1 for the NUL.
    ASSERT_EQ(b.size(), 7);
    EXPECT_EQ(std::memcmp(b.data(), "中文ab", 7), 0);
    b.SetText("");
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b.data()[0], 0);
}

TEST(ByteBufferTest, NotOwningKeepsItsPointerOnFree) {
    ByteBuffer b(false);
    b.Resize(4);
    uint8_t* data = b.data();
    b.Free();
    EXPECT_EQ(b.data(), data);
    EXPECT_EQ(b.size(), 4);
    delete[] data;  // the data is the caller's
}

TEST(ByteBufferTest, AllocatorMakesAndFreesTheData) {
    g_allocs = g_frees = 0;
    {
        // The inner scope makes the destructor run before the counters are compared.
        ByteBuffer b;
        b.SetAllocator(CountingAlloc, CountingFree);
        b.Resize(16);
        b.Resize(32);
        // Growing from 16 to 32 allocates a second time and frees the first data; the destructor
        // frees the second.
        EXPECT_EQ(b.size(), 32);
    }
    EXPECT_EQ(g_allocs, 2);
    EXPECT_EQ(g_frees, 2);
}

}  // namespace

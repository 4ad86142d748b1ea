// The display settings applied to every page frame, and the formula library's control colours
// built from colour items 88 to 103 in the library's own record.
#include "frame/frame_colours.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"

namespace {

using FrameColours = frametest::PageFrameWindow;

TEST_F(FrameColours, ThePairsOfItems88To103BecomeTheLibrarysHeadAndTriplesInItsOwnLayout) {
    CPublicData* data = GetPublicData();
    ASSERT_NE(data, nullptr);
    for (int id = 88; id <= 103; ++id) {
        ColorProperty* item = data->FindColorProperty(int16_t(id));
        ASSERT_NE(item, nullptr) << id;
        item->colour = uint32_t(0x010000 * id + id);
    }
    UpdateControlColors(0);  // the library is not bound here: only the record is built
    const LibraryControlColours& record = ControlColours();
    for (int i = 0; i < 8; ++i) {
        const uint32_t first = uint32_t(0x010000 * (88 + 2 * i) + 88 + 2 * i);
        const uint32_t second = uint32_t(0x010000 * (89 + 2 * i) + 89 + 2 * i);
        EXPECT_EQ(record.triples[i][0], first) << i;
        EXPECT_EQ(record.triples[i][1], second) << i;
        EXPECT_EQ(record.triples[i][2], first) << i;
    }
    EXPECT_EQ(record.head[0], record.triples[0][0]);
    EXPECT_EQ(record.head[1], record.triples[0][1]);
    // The library copies its head words and then its triples from the start of the record.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    uint32_t word = 0;
    std::memcpy(&word, bytes + 8 + 4 * 3 * 7 + 4, 4);
    EXPECT_EQ(word, record.triples[7][1]);
}

TEST_F(FrameColours, EveryPageFramesViewsReadTheSettingsAgain) {
    frametest::FakeView first(1), second(2);
    page_->AddPageView(&first);
    page_->AddPageView(&second);
    EXPECT_EQ(ApplySettingsToAllFrames(), 1);
    EXPECT_EQ(first.settingsRead, 1);
    EXPECT_EQ(second.settingsRead, 1);
    page_->RemovePageView(&first);
    page_->RemovePageView(&second);
}

}  // namespace

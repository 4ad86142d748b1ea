/*
 * Checks the compressed envelope by packing payloads, reading the header fields back and damaging
 * them one at a time. The layout is a 16-bit type at offset 0, a word at 2, the compressed length
 * C at 4, the expanded length N at 8, the stream at 12 and one closing zero byte. Unpacking must
 * succeed only if these agree with the data.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "comm/compressed_envelope.h"

using comm::Bytes;

namespace {

Bytes Repeated(size_t n, uint8_t byte = 'x') { return Bytes(n, byte); }

// The fixed default seed gives the same bytes on each run, so the incompressible case is
// repeatable.
Bytes RandomBytes(size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

}  // namespace

TEST(CompressedEnvelope, PacksShrinkableAndRoundTrips) {
    Bytes payload = Repeated(149);
    Bytes envelope;
    size_t n = PackEnvelope(payload.data(), payload.size(), &envelope);
    ASSERT_GT(n, 0u);
    ASSERT_EQ(n, envelope.size());
    uint32_t c = comm::GetU32(&envelope[4]);
    EXPECT_EQ(comm::GetU16(&envelope[0]), 0x8001);
    EXPECT_EQ(comm::GetU16(&envelope[2]), 0);
    // 12 header bytes, C stream bytes and the closing zero.
    EXPECT_EQ(envelope.size(), c + 13);
    EXPECT_EQ(comm::GetU32(&envelope[8]), 149u);
    EXPECT_EQ(envelope.back(), 0);
    // The stream is zlib's own format: zlib alone expands it.
    Bytes check(149);
    uLongf len = check.size();
    ASSERT_EQ(uncompress(check.data(), &len, &envelope[12], c), Z_OK);
    EXPECT_EQ(check, payload);

    Bytes out;
    ASSERT_TRUE(UnpackEnvelope(envelope.data(), envelope.size(), &out));
    EXPECT_EQ(out, payload);
}

TEST(CompressedEnvelope, LeavesShortAndIncompressiblePayloads) {
    // Recognisable contents, to show that a refused pack leaves the output untouched.
    Bytes envelope = {1, 2, 3};
    // Repeated bytes would shrink well, so it is the length of 49 that causes the refusal.
    Bytes shortPayload = Repeated(49);
    EXPECT_EQ(PackEnvelope(shortPayload.data(), shortPayload.size(), &envelope), 0u);
    Bytes random = RandomBytes(4096);
    EXPECT_EQ(PackEnvelope(random.data(), random.size(), &envelope), 0u);
    EXPECT_EQ(envelope, (Bytes{1, 2, 3}));
    Bytes packet = random;
    EXPECT_FALSE(PackInPlace(&packet));
    EXPECT_EQ(packet, random);
}

TEST(CompressedEnvelope, RejectsWhatIsNotAnEnvelope) {
    Bytes payload = Repeated(1000, 'q');
    Bytes good;
    ASSERT_GT(PackEnvelope(payload.data(), payload.size(), &good), 0u);
    Bytes out;

    // The word at offset 2 is not examined.
    Bytes marked = good;
    marked[2] = 0x55;
    EXPECT_TRUE(UnpackEnvelope(marked.data(), marked.size(), &out));

    struct Case {
        const char* what;
        Bytes data;
    };
    std::vector<Case> cases;
    // A header alone: C claims one stream byte, but the data ends at offset 12.
    cases.push_back({"12 bytes with the marker", Bytes{0x01, 0x80, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}});
    Bytes shorter = good;
    comm::PutU32(&shorter[8], 999);  // expands to 1000, not 999
    cases.push_back({"stream longer than N", shorter});
    Bytes longer = good;
    comm::PutU32(&longer[8], 1001);  // expands to fewer than N
    cases.push_back({"stream shorter than N", longer});
    Bytes beyond = good;
    // The whole envelope's size is 12 more than the bytes that follow the header.
    comm::PutU32(&beyond[4], static_cast<uint32_t>(good.size()));  // C beyond the data
    cases.push_back({"C beyond the data", beyond});
    Bytes zeroN = good;
    comm::PutU32(&zeroN[8], 0);
    cases.push_back({"N zero", zeroN});
    Bytes huge = good;
    comm::PutU32(&huge[8], 0xF0000000u);  // never allocated
    cases.push_back({"N above the limit", huge});
    Bytes damaged = good;
    // Offset 14 is the third stream byte, just past zlib's two-byte header, so the damage hits the
    // compressed data.
    damaged[14] ^= 0xFF;
    cases.push_back({"damaged stream", damaged});
    Bytes other = good;
    other[0] = 0x02;
    cases.push_back({"another type", other});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buffer = c.data;
        EXPECT_FALSE(UnpackEnvelope(c.data.data(), c.data.size(), &out));
        // The in-place form must also leave the packet as it was, so that a caller can still use
        // the original bytes.
        EXPECT_FALSE(UnpackInPlace(&buffer));
        EXPECT_EQ(buffer, c.data);
    }
}

// Readable GBK in test failure messages: GBK bytes are shown as UTF-8 text, bytes that do not
// decode as \xNN. Header-only (glibc iconv), so every module's tests can use it.
//
//   EXPECT_GBK_EQ(name, "中文");            // prints both sides readably on failure
//   EXPECT_THAT(name, testing_support::GbkEq("中文"));
//   SCOPED_TRACE(testing_support::Readable(line));
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

// Turns GBK bytes into text a UTF-8 terminal can show and builds assertions on it. Both the
// predicate formatter and the matcher compare raw bytes and call Readable only to describe values,
// so a decoding problem can change a message but not a verdict. If iconv_open fails, ASCII still
// prints and every byte from 0x80 up is escaped.
inline std::string Readable(std::string_view gbk) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    size_t i = 0;
    while (i < gbk.size()) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        // Control bytes are escaped so that a stray newline shows as \x0A instead of breaking the
        // message.
        if (c < 0x20 || c == 0x7F) {
            escape(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One double-byte (or four-byte GB18030) character at a time.
        bool done = false;
        // Two bytes are tried before four: D6 D0 converts at once to E4 B8 AD, while a four-byte
        // character fails as an incomplete pair and succeeds on the second pass.
        for (size_t len : {size_t{2}, size_t{4}}) {
            if (cd == reinterpret_cast<iconv_t>(-1) || i + len > gbk.size()) break;
            char* src = const_cast<char*>(gbk.data() + i);
            size_t srcLeft = len;
            char buf[16];
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            // Puts the descriptor back in its initial state, so a failed attempt leaves nothing
            // behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                srcLeft == 0) {
                out.append(buf, static_cast<size_t>(dst - buf));
                i += len;
                done = true;
                break;
            }
        }
        // Only one byte is consumed, so decoding resumes at the next: FF 41 gives \xFF followed by
        // A.
        if (!done) escape(gbk[i++]);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

// The byte counts separate values that read alike, such as the single byte FF and the four typed
// characters \xFF.
inline ::testing::AssertionResult GbkStringsEqual(const char* actualExpr, const char* expectedExpr,
                                                  std::string_view actual,
                                                  std::string_view expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actualExpr << " != " << expectedExpr << "\n  actual:   \"" << Readable(actual)
           << "\" (" << actual.size() << " bytes)\n  expected: \"" << Readable(expected) << "\" ("
           << expected.size() << " bytes)";
}

MATCHER_P(GbkEq, expected, "equals \"" + Readable(std::string_view(expected)) + "\"") {
    std::string_view a(arg);
    if (a == std::string_view(expected)) return true;
    *result_listener << "which reads \"" << Readable(a) << "\"";
    return false;
}

}  // namespace testing_support

#define EXPECT_GBK_EQ(actual, expected) \
    EXPECT_PRED_FORMAT2(::testing_support::GbkStringsEqual, actual, expected)
#define ASSERT_GBK_EQ(actual, expected) \
    ASSERT_PRED_FORMAT2(::testing_support::GbkStringsEqual, actual, expected)

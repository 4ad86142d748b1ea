/*
 * Checks Base64 coding in its text and byte forms, and the reading of HTTP heads, from single
 * lines up to a whole message. The Base64 cases compare against fixed strings, then cover line
 * breaks and malformed input. The HTTP cases feed text through small helpers and look at both the
 * return value and the fields left in the request.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "comm/base64_coding.h"
#include "comm/http_request.h"

using comm::Bytes;

namespace {

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The result is 1 when the message is complete and 0 while more data is needed; headParsed tells
// whether the head itself was finished.
int Parse(std::string_view text, CHttpRequest* request) {
    return ParseHttpHead(reinterpret_cast<const uint8_t*>(text.data()), text.size(), request);
}

}  // namespace

TEST(Base64Coding, EncodesAsTheStandardSays) {
    CBase64Coding coder;
    std::string text;
    struct Case {
        const char *in, *out;
    };
    for (const Case& c :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
          Case{"foobar", "Zm9vYmFy"}, Case{"123456789", "MTIzNDU2Nzg5"}, Case{":", "Og=="}}) {
        ASSERT_TRUE(coder.Encode(B(c.in), &text));
        EXPECT_EQ(text, c.out);
        Bytes bytes;
        ASSERT_TRUE(coder.EncodeBytes(B(c.in), &bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.out);
    }
    // 60 bytes give 80 characters; the text form breaks after the 72nd, the byte form never.
    Bytes sixty(60, 'a');
    ASSERT_TRUE(coder.Encode(sixty, &text));
    ASSERT_EQ(text.size(), 82u);
    EXPECT_EQ(text.substr(72, 2), "\r\n");
    Bytes bytes;
    coder.EncodeBytes(sixty, &bytes);
    EXPECT_EQ(bytes.size(), 80u);
    // Exactly 72 characters need no break.
    coder.Encode(Bytes(54, 'a'), &text);
    EXPECT_EQ(text.size(), 72u);
    EXPECT_EQ(base::Base64Encode(std::string(60, 'a')), std::string(bytes.begin(), bytes.end()));
}

TEST(Base64Coding, Decodes) {
    CBase64Coding coder;
    Bytes out;
    // Line ends and blanks inside the text are skipped, even in the middle of a group of four.
    EXPECT_TRUE(coder.Decode("Zm9v\r\nYm Fy", &out));
    EXPECT_EQ(out, B("foobar"));
    EXPECT_TRUE(coder.Decode("Zg==", &out));
    EXPECT_EQ(out, B("f"));
    EXPECT_TRUE(coder.Decode("Zm8=trailing is not read", &out));
    EXPECT_EQ(out, B("fo"));
    EXPECT_TRUE(coder.DecodeBytes(B("Zm9v"), &out));
    EXPECT_EQ(out, B("foo"));
    // In order: an incomplete group, one character left over after a full group, a character
    // outside the alphabet, a group with only 6 bits of data, and padding after a full group.
    for (const char* bad : {"Zm9", "Zm9vY", "Zm*v", "Z===", "Zm9v="}) {
        SCOPED_TRACE(bad);
        // Filled beforehand to prove that a failed decode empties the output.
        out = B("x");
        EXPECT_FALSE(coder.Decode(bad, &out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(HttpHead, ParsesLinesAndLengths) {
    CHttpRequest request;
    std::string head =
        "HTTP/1.1 200 OK now\r\nContent-Length: 20\r\nX-A:  one\r\nx-a: two\r\nnoise line\r\n\r\n";
    EXPECT_EQ(Parse(head, &request), 0);  // the body is not there yet
    EXPECT_TRUE(request.headParsed);
    EXPECT_EQ(request.firstWord, "HTTP/1.1");
    EXPECT_EQ(request.secondWord, "200");
    EXPECT_EQ(request.restOfLine, "OK now");
    EXPECT_EQ(request.contentLength, 12);
    EXPECT_EQ(request.bodyOffset, head.size());
    // X-A and x-a are one header and the later value wins. The line without a colon adds nothing,
    // which leaves two entries.
    EXPECT_EQ(request.headers["x-a"], "two");
    EXPECT_EQ(request.headers.size(), 2u);
    EXPECT_EQ(Parse(head + std::string(19, 'b'), &request), 0);
    EXPECT_EQ(Parse(head + std::string(20, 'b'), &request), 1);

    // Without a length the body is complete with the head; without the blank line nothing is
    // parsed.
    CHttpRequest bare;
    EXPECT_EQ(Parse("HTTP/1.0 200\r\nServer: x\r\n\r\n", &bare), 1);
    EXPECT_EQ(bare.contentLength, 0);
    EXPECT_EQ(bare.secondWord, "200");
    CHttpRequest cut;
    EXPECT_EQ(Parse("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n", &cut), 0);
    EXPECT_FALSE(cut.headParsed);
}

TEST(HttpHead, RequestLineWithQuery) {
    CHttpRequest request;
    int state = 0;
    // Runs of blanks count as one separator, and the question mark that splits path from query
    // appears in neither. The state going from 0 to 1 shows the first line has been consumed.
    ParseHttpLine(&state, &request, "GET   /pobrk.dll?00000001AB   HTTP/1.1");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(request.firstWord, "GET");
    EXPECT_EQ(request.secondWord, "/pobrk.dll");
    EXPECT_EQ(request.query, "00000001AB");
    EXPECT_EQ(request.restOfLine, "HTTP/1.1");

    std::string text = "a\r\nbc";
    size_t pos = 0;
    std::string line;
    EXPECT_TRUE(
        ReadHttpLine(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &pos, &line));
    EXPECT_EQ(line, "a");
    line.clear();
    // pos now stands at 3, past "a" and its line end. The rest has no line end, so the result is
    // false, yet the partial text is still handed out.
    EXPECT_FALSE(
        ReadHttpLine(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &pos, &line));
    EXPECT_EQ(line, "bc");
}

/*
 * Parses an HTTP head once its closing blank line is in the buffer, and tells whether the declared
 * body has arrived too. ParseHttpHead cuts the head into lines; the first is split into words and
 * a query, and the others become headers. It parses from the start of the buffer each time, so it
 * can be called again as more data comes in.
 */
#include "comm/http_request.h"

#include <string_view>

#include "base/clock.h"

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// Decimal digits after optional blanks; stops at 12 digits so that no value can overflow (any such
// length is far beyond what the receive path accepts).
int64_t ParseLength(std::string_view value) {
    value = TrimLeft(value);
    int64_t v = 0;
    // Stops at the first character that is not a digit: " 120 x" gives 120, while "abc" and "-5"
    // give 0.
    for (size_t i = 0; i < value.size() && i < 12 && value[i] >= '0' && value[i] <= '9'; ++i) {
        v = v * 10 + (value[i] - '0');
    }
    return v;
}

}  // namespace

CHttpRequest::CHttpRequest() : creationTime(base::UnixTime()) {}

// Clears the lengths and headers but leaves the first-line fields and creationTime as they are.
void CHttpRequest::Reset() {
    contentLength = 0;
    declaredLength = 0;
    bodyOffset = 0;
    headParsed = false;
    headers.clear();
}

// Appends to *line, so the caller passes an empty string. Carriage returns are dropped wherever
// they stand; false means the data ended before a newline.
bool ReadHttpLine(const uint8_t* data, size_t length, size_t* pos, std::string* line) {
    while (*pos < length) {
        char c = static_cast<char>(data[(*pos)++]);
        if (c == '\n') return true;
        if (c != '\r') *line += c;
    }
    return false;
}

void ParseHttpLine(int* state, CHttpRequest* request, const std::string& line) {
    std::string_view text(line);
    // State 0 marks the first line: "GET /a?b=1 HTTP/1.1" yields the words GET and /a, the query
    // b=1 and the rest HTTP/1.1.
    if (*state == 0) {
        *state = 1;
        size_t blank = text.find(' ');
        if (blank == std::string_view::npos) {
            request->firstWord = std::string(TrimRight(text));
            return;
        }
        request->firstWord = std::string(text.substr(0, blank));
        std::string_view rest = TrimLeft(text.substr(blank + 1));
        size_t next = rest.find(' ');
        std::string_view second;
        if (next == std::string_view::npos) {
            second = TrimRight(rest);
            request->restOfLine.clear();
        } else {
            second = rest.substr(0, next);
            request->restOfLine = std::string(TrimLeft(rest.substr(next + 1)));
        }
        size_t mark = second.find('?');
        if (mark != std::string_view::npos) {
            request->query = std::string(second.substr(mark + 1));
            second = second.substr(0, mark);
        } else {
            request->query.clear();
        }
        request->secondWord = std::string(second);
        return;
    }
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return;
    std::string name(text.substr(0, colon));
    for (char& c : name) {
        // Lower-case names let content-length be found however it was written. A repeated header
        // keeps its last value.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    request->headers[name] = std::string(TrimLeft(text.substr(colon + 1)));
}

int ParseHttpHead(const uint8_t* data, size_t length, CHttpRequest* request) {
    if (!data || length == 0) return 0;
    std::string_view buffer(reinterpret_cast<const char*>(data), length);
    size_t end = buffer.find(kBlankLine);
    if (end == std::string_view::npos) return 0;

    request->Reset();
    int state = 0;
    size_t pos = 0;
    size_t headEnd = end + kBlankLine.size();
    while (pos < headEnd) {
        std::string line;
        // Bounded by headEnd, so body bytes are never read as headers; the empty line ends the
        // loop.
        bool complete = ReadHttpLine(data, headEnd, &pos, &line);
        if (line.empty() || !complete) break;
        ParseHttpLine(&state, request, line);
    }
    auto it = request->headers.find("content-length");
    if (it != request->headers.end()) {
        request->declaredLength = ParseLength(it->second);
        // A declared 108 gives 100 here, and a declared 5 gives -3. Without the header both
        // lengths stay 0.
        request->contentLength = request->declaredLength - 8;
    }
    request->bodyOffset = headEnd;
    request->headParsed = true;
    // Compares with declaredLength, not contentLength. A return of 0 can also mean an incomplete
    // head; headParsed is set only once the head was whole.
    return static_cast<int64_t>(length - headEnd) >= request->declaredLength ? 1 : 0;
}

// The parsed head of an HTTP message, as the tunnel's receive path needs it: where the body
// starts and how long it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class CHttpRequest {
  public:
    CHttpRequest();

    // Clears the content length, the body offset and the headers (the first line's parts stay).
    void Reset();

    // First line: "<first word> <second word>[?<query>] <rest>".
    std::string firstWord;
    std::string secondWord;  // without its query
    std::string restOfLine;
    std::string query;
    // Lower-cased header names; a later header of a name replaces an earlier one.
    std::map<std::string, std::string> headers;
    int64_t creationTime = 0;
    // The "content-length" value less the 8-byte frame header that starts every tunnel body;
    // 0 when there is no such header.
    int64_t contentLength = 0;
    // The "content-length" value as sent (0 when none): the body is complete once that many bytes
    // follow the head.
    int64_t declaredLength = 0;
    // Just after the blank line that ends the head; 0 while no head is parsed.
    size_t bodyOffset = 0;
    bool headParsed = false;
};

// Parses the head at the start of `data` into `request`. 1 when head and body are complete,
// 0 otherwise (no blank line yet, or the body still short); once the blank line is there the head
// stays parsed either way.
int ParseHttpHead(const uint8_t* data, size_t length, CHttpRequest* request);

// Appends the characters from *pos to `line`, leaving out CRs, up to a line feed (consumed, not
// stored) or the end of the data. True when a line feed ended the line.
bool ReadHttpLine(const uint8_t* data, size_t length, size_t* pos, std::string* line);

// State 0: the first line; every later line (state 1) is a "name: value" header. Lines without
// ':' are ignored.
void ParseHttpLine(int* state, CHttpRequest* request, const std::string& line);

// Reads log.txt back: every line is "yyyy-mm-dd hh:mm:ss\t<message>\r\n".
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace renvale_test {

inline bool IsStamp(std::string_view s) {
    static constexpr std::string_view kShape = "0000-00-00 00:00:00";
    if (s.size() != kShape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
        if (kShape[i] == '0' ? !digit : s[i] != kShape[i]) return false;
    }
    return true;
}

// The messages in order; false when a line is not of that form (*bad then holds the rest).
inline bool ParseLog(std::string_view log, std::vector<std::string>* messages, std::string* bad) {
    while (!log.empty()) {
        size_t end = log.find("\r\n");
        std::string_view line = log.substr(0, end);
        if (end == std::string_view::npos || line.size() < 20 || !IsStamp(line.substr(0, 19)) ||
            line[19] != '\t' || line.find('\n') != std::string_view::npos) {
            *bad = std::string(log);
            return false;
        }
        messages->emplace_back(line.substr(20));
        log.remove_prefix(end + 2);
    }
    return true;
}

}  // namespace renvale_test

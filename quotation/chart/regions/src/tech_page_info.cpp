/*
 * Turns a saved page, meaning its period, zoom level and panes of named figures, into a flat byte
 * string and back. Encoding appends a fixed head and then, for each pane, a figure count followed
 * by that many fixed-width records. Decoding walks the same order through a bounds-checked reader
 * and gives up at the first field that does not fit. The bytes carry no field tags, so both
 * directions must change together.
 */
#include "regions/tech_page_info.h"

#include <cstring>

namespace {

constexpr size_t kHeadBytes = 1 + 4 + kPageInfoNameBytes + 4 + 4;

// Low byte first on every platform: 258 goes out as 2, 1, 0, 0.
void PutInt(std::string* out, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

// A GBK text cut to at most the width without splitting a double-byte character, padded with
// NULs.
void PutText(std::string* out, const std::string& text) {
    size_t n = 0;
    while (n < text.size()) {
        // A byte of 0x81 or more takes its follower with it, so with one byte of room left a
        // double-byte character is dropped whole and a NUL fills the gap.
        const size_t step = (static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size()) ? 2 : 1;
        if (n + step > kPageInfoNameBytes) break;
        n += step;
    }
    out->append(text, 0, n);
    out->append(kPageInfoNameBytes - n, '\0');
}

// Each read checks the bytes left first, so a failed one moves nothing and leaves its output
// alone. The buffer is only viewed and must outlive the reader.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    size_t Left() const { return bytes_.size() - at_; }
    bool Byte(uint8_t* v) {
        if (Left() < 1) return false;
        *v = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    bool Int(int32_t* v) {
        if (Left() < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(static_cast<uint8_t>(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += 4;
        *v = int32_t(u);
        return true;
    }
    // Consumes the full width whatever the text's length, then cuts at the first NUL and trims
    // spaces and tabs at both ends.
    bool Text(std::string* v) {
        if (Left() < kPageInfoNameBytes) return false;
        const std::string_view field = bytes_.substr(at_, kPageInfoNameBytes);
        at_ += kPageInfoNameBytes;
        const size_t end = field.find('\0');
        std::string text(field.substr(0, end));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        const size_t start = text.find_first_not_of(" \t");
        *v = start == std::string::npos ? std::string() : text.substr(start);
        return true;
    }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

}  // namespace

// Unnamed figures and panes left without names drop out, so row numbers can differ from pane
// numbers.
std::vector<std::vector<std::string>> TechPageInfo::PaneNames() const {
    std::vector<std::vector<std::string>> names;
    for (const auto& pane : panes) {
        std::vector<std::string> row;
        for (const PageInfoFigure& figure : pane)
            if (!figure.name.empty()) row.push_back(figure.name);
        if (!row.empty()) names.push_back(std::move(row));
    }
    return names;
}

std::string EncodeTechPageInfo(const TechPageInfo& info) {
    std::string out;
    out.reserve(kHeadBytes);
    out.push_back(char(info.savedByte));
    PutInt(&out, info.period);
    PutText(&out, info.periodName);
    PutInt(&out, info.zoomLevel);
    PutInt(&out, int32_t(info.panes.size()));
    for (const auto& pane : info.panes) {
        PutInt(&out, int32_t(pane.size()));
        for (const PageInfoFigure& figure : pane) {
            PutText(&out, figure.name);
            PutInt(&out, figure.type);
        }
    }
    return out;
}

// out is written only after everything has parsed; it may be null to test the bytes alone.
bool DecodeTechPageInfo(std::string_view bytes, TechPageInfo* out) {
    Reader in(bytes);
    TechPageInfo info;
    int32_t paneCount = 0;
    if (!in.Byte(&info.savedByte) || !in.Int(&info.period) || !in.Text(&info.periodName) ||
        !in.Int(&info.zoomLevel) || !in.Int(&paneCount))
        return false;
    // Every pane takes at least its count.
    if (paneCount < 0 || uint64_t(paneCount) * 4 > in.Left()) return false;
    info.panes.resize(size_t(paneCount));
    for (auto& pane : info.panes) {
        int32_t figures = 0;
        if (!in.Int(&figures)) return false;
        // Checked before the resize and in 64 bits, so a huge count can neither overflow the
        // product nor allocate for data that is not there.
        if (figures < 0 || uint64_t(figures) * kPageInfoFigureBytes > in.Left()) return false;
        pane.resize(size_t(figures));
        for (PageInfoFigure& figure : pane)
            if (!in.Text(&figure.name) || !in.Int(&figure.type)) return false;
    }
    if (in.Left() != 0) return false;
    if (out) *out = std::move(info);
    return true;
}

// Locating the records of the foreign formula format. The format gives record bounds and text
// lengths as untrusted 32-bit numbers; all arithmetic on them is done in 64 bits and every read
// is checked against the buffer first.
#include "formula_manager/foreign_formula_file.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Turns a byte image of foreign formulas into records whose fields point into that same image, so
// the caller must keep the bytes alive as long as the records. ReadForeignFormulas reads the
// offset table, derives a start and a relative bound for each record and lets a RecordParser walk
// it; a record that is skipped or fails is left out and the next one is still tried. The parser
// reads at absolute positions and keeps a separate relative position d, which it tests against the
// bound.
constexpr int64_t kHeadBytes = 30;
constexpr int64_t kParamBytes = 32;
constexpr int64_t kValueBlockBytes = 32;
constexpr int kMaxParams = 4;
constexpr int32_t kWizardBlockMark = 9;

class ForeignBuffer {
  public:
    explicit ForeignBuffer(std::string_view bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.data())),
          size_(static_cast<int64_t>(bytes.size())) {}

    int64_t size() const { return size_; }
    // Subtracting from size_ instead of adding to `at` keeps the test free of overflow. A count of
    // 0 at the very end passes: with size 100, Holds(100, 0) is true and Holds(97, 4) is false.
    bool Holds(int64_t at, int64_t count) const {
        return at >= 0 && count >= 0 && at <= size_ && count <= size_ - at;
    }
    std::optional<int32_t> Int32(int64_t at) const {
        if (!Holds(at, 4)) return std::nullopt;
        int32_t v;
        // Positions need not be aligned, so the value is copied out rather than read through an
        // int32_t pointer.
        std::memcpy(&v, data_ + at, 4);
        return v;
    }
    const uint8_t* At(int64_t at) const { return data_ + at; }
    bool ValidBlock(int64_t at) const {
        return Holds(at, kValueBlockBytes) && ValidateVavNumberBlock(data_ + at) == 0;
    }

  private:
    const uint8_t* data_;
    int64_t size_;
};

// One record between its start and its bound; Check fails the parse for a position outside.
class RecordParser {
  public:
    RecordParser(const ForeignBuffer& buffer, int64_t start, int64_t bound)
        : buf_(buffer), start_(start), bound_(bound) {}

    enum class Outcome { kParsed, kSkipped, kFailed };

    Outcome Parse(VavExpress* out) {
        if (!buf_.Holds(start_, kHeadBytes)) return Outcome::kFailed;
        if (buf_.Int32(start_ + 4) == 1) return Outcome::kSkipped;
        int64_t d = kHeadBytes;
        if (!Acceptable(d)) return Outcome::kFailed;
        out->head = buf_.At(start_);
        // Lies within the head checked above, so the optional holds a value. A negative count
        // gives no parameters, and one above 4 gives 4.
        const int32_t declared = *buf_.Int32(start_ + 26);
        int k = 0;
        for (; k < declared && k < kMaxParams; ++k) {
            d += kParamBytes;
            if (!Acceptable(d)) return Outcome::kFailed;
            out->params.push_back(buf_.At(start_ + kHeadBytes + kParamBytes * k));
        }
        // The texts follow the first value block that is not directly followed by another.
        int64_t p = start_ + kHeadBytes + kParamBytes * k;
        // From here d runs 33 ahead of p, so an acceptable d puts both tested blocks, at p and at
        // p + 1, inside the buffer. With two parameters p is start_ + 94 and d is 127.
        d += 33;
        if (!Acceptable(d)) return Outcome::kFailed;
        while (!buf_.ValidBlock(p) || buf_.ValidBlock(p + 1)) {
            ++p;
            ++d;
            if (!Acceptable(d)) return Outcome::kFailed;
        }
        Texts texts;
        if (!ReadTexts(p + 32, &d, &texts)) return Outcome::kFailed;
        // Without the mark 9 behind the texts they are read again from 4 bytes earlier, which
        // overlaps the end of the value block.
        if (texts.trailing < 0 || buf_.Int32(texts.trailing) != kWizardBlockMark) {
            if (!ReadTexts(p + 28, &d, &texts)) return Outcome::kFailed;
        }
        if (texts.trailing < 0) return Outcome::kFailed;
        out->text1 = buf_.At(texts.starts[0]);
        out->text2 = buf_.At(texts.starts[1]);
        out->text3 = buf_.At(texts.starts[2]);
        if (texts.keepTrailing && buf_.Holds(texts.trailing, 13)) {
            out->block4 = buf_.At(texts.trailing);
        }
        const std::optional<int32_t> extraOffset = buf_.Int32(texts.trailing + 9);
        if (!extraOffset || !Acceptable(d + *extraOffset)) return Outcome::kFailed;
        if (!Acceptable(texts.end + 26)) return Outcome::kFailed;
        // The offset counts from the end of the 13-byte trailing block, whose last four bytes hold
        // it.
        const int64_t extra = texts.trailing + *extraOffset + 13;
        if (*extraOffset >= 0 && *extraOffset < buf_.size() && buf_.Holds(extra, 12) &&
            !IsEmptyMarker(extra)) {
            out->block5 = buf_.At(extra);
        }
        out->end = buf_.At(0) + buf_.size();
        return Outcome::kParsed;
    }

  private:
    struct Texts {
        int64_t starts[3] = {};
        int64_t end = 0;        // d after the third text
        int64_t trailing = -1;  // behind the third text; -1 for none
        bool keepTrailing = false;
    };

    bool Acceptable(int64_t p) const {
        return p >= 0 && p < bound_ && p < buf_.size() && buf_.Holds(start_ + p, 0) &&
               start_ + p < buf_.size();
    }

    // Three length-prefixed texts from `q`; false when one does not fit the buffer.
    bool ReadTexts(int64_t q, int64_t* d, Texts* texts) const {
        int64_t at = q;
        for (int i = 0; i < 3; ++i) {
            const std::optional<int32_t> length = buf_.Int32(at);
            if (!length || *length < 0 || !buf_.Holds(at + 4, *length)) return false;
            // A start is the position of the length prefix, not of the characters. Lengths 5, 0
            // and 12 give starts q, q + 9 and q + 13, and trailing q + 29.
            texts->starts[i] = at;
            if (i < 2) {
                *d += *length;
                if (!Acceptable(*d)) return false;
            } else {
                texts->end = *d + *length;
                if (!Acceptable(texts->end)) return false;
            }
            at += 4 + int64_t{*length};
        }
        texts->trailing = at;
        *d = texts->end + 14;
        texts->keepTrailing = Acceptable(*d);
        return true;
    }

    bool IsEmptyMarker(int64_t at) const {
        return buf_.Int32(at) == 0 && buf_.Int32(at + 4) == 8 && buf_.Int32(at + 8) == 784;
    }

    const ForeignBuffer& buf_;
    int64_t start_;
    int64_t bound_;
};

}  // namespace

std::vector<VavExpress> ReadForeignFormulas(std::string_view bytes) {
    std::vector<VavExpress> records;
    const ForeignBuffer buf(bytes);
    if (buf.size() < 24) return records;
    const int64_t count = *buf.Int32(8);
    const int64_t first = *buf.Int32(20);
    if (count < 1 || count >= buf.size() || first < 1 || first >= buf.size()) return records;
    std::vector<int64_t> offsets;
    for (int64_t i = 0; i < count; ++i) {
        const std::optional<int32_t> offset = buf.Int32(20 + 4 * i);
        if (!offset) break;  // offsets only as far as the buffer holds them
        offsets.push_back(*offset);
    }
    for (size_t i = 0; i < offsets.size(); ++i) {
        // The first record follows the offset table, a later one begins 4 bytes past the previous
        // offset. With count 2 and offsets 200 and 500 the starts are 28 and 204, the bounds 200
        // and 316.
        const int64_t start = i == 0 ? 20 + 4 * count : offsets[i - 1] + 4;
        const int64_t bound = i == 0 ? offsets[0] : offsets[i] - offsets[i - 1] + 16;
        VavExpress record;
        if (RecordParser(buf, start, bound).Parse(&record) == RecordParser::Outcome::kParsed) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

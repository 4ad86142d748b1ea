// Takes typed values off a fuzz input, for targets that need more than one argument from it.
// Every call answers something even when the input has run out (zeros, empty spans), so a
// target never needs to check the length itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t remaining() const { return size_ - pos_; }
    bool empty() const { return remaining() == 0; }

    // An integer from the next sizeof(T) bytes (fewer at the end, missing bytes are zero).
    template <typename T>
    T Take() {
        static_assert(std::is_integral_v<T>);
        std::make_unsigned_t<T> raw{};
        const size_t n = std::min(sizeof raw, remaining());
        if (n != 0) memcpy(&raw, data_ + pos_, n);  // an empty input may come as a null pointer
        pos_ += n;
        return static_cast<T>(raw);
    }

    // An integer in [low, high], from only as many bytes as the range needs.
    template <typename T>
    T TakeInRange(T low, T high) {
        static_assert(std::is_integral_v<T>);
        if (high <= low) return low;
        const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
        uint64_t value = 0;
        for (size_t used = 0; used < sizeof(uint64_t) && (span >> (8 * used)) != 0 && !empty();
             ++used) {
            value = (value << 8) | Byte();
        }
        if (span != UINT64_MAX) value %= span + 1;
        return static_cast<T>(static_cast<uint64_t>(low) + value);
    }

    bool TakeBool() { return Byte() & 1; }

    // The next `count` bytes, or what is left.
    std::span<const uint8_t> TakeBytes(size_t count) {
        count = std::min(count, remaining());
        std::span<const uint8_t> bytes(data_ + pos_, count);
        pos_ += count;
        return bytes;
    }

    // A string whose length (at most max_length) comes from the input first.
    std::string TakeString(size_t max_length) {
        const size_t length = TakeInRange<size_t>(0, max_length);
        auto bytes = TakeBytes(length);
        return std::string(bytes.begin(), bytes.end());
    }

    std::span<const uint8_t> TakeRest() { return TakeBytes(remaining()); }
    std::string TakeRestAsString() {
        auto bytes = TakeRest();
        return std::string(bytes.begin(), bytes.end());
    }

    // One step of a sequence, for targets whose parser keeps state from one input to the next:
    // a kind byte, a 2-byte length and that many bytes. False once the input has run out.
    struct Step {
        uint8_t kind = 0;
        std::span<const uint8_t> bytes;
    };
    bool TakeStep(Step* step) {
        if (empty()) return false;
        step->kind = Byte();
        step->bytes = TakeBytes(Take<uint16_t>());
        return true;
    }

  private:
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz

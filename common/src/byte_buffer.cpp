/*
 * Manages one byte block from an optional allocator pair or from new[], remembering the source so
 * that Free returns it the same way.
 */
#include "common/byte_buffer.h"

#include <cstring>
#include <new>

void ByteBuffer::Free() {
    if (!owns_) return;
    if (data_ != nullptr) {
        if (fromAllocator_) {
            if (free_ != nullptr) free_(data_, 0);
        } else {
            delete[] data_;
        }
    }
    data_ = nullptr;
    size_ = 0;
    fromAllocator_ = false;
}

void ByteBuffer::Resize(int n) {
    if (n <= 0) {
        Free();
        return;
    }
    // An equal size keeps the block with its old contents; any other size discards them.
    if (n == size_) return;
    Free();
    if (allocator_ != nullptr && free_ != nullptr) {
        data_ = static_cast<uint8_t*>(allocator_(n, 0));
        fromAllocator_ = data_ != nullptr;
    } else {
        data_ = new (std::nothrow) uint8_t[static_cast<size_t>(n)]();
        fromAllocator_ = false;
    }
    size_ = data_ != nullptr ? n : 0;
}

void ByteBuffer::SetText(std::string_view text) {
    // The size plus the closing zero must still fit an int.
    if (text.size() >= static_cast<size_t>(INT32_MAX)) return;
    Resize(static_cast<int>(text.size()) + 1);
    if (!IsValid() || static_cast<size_t>(size_) < text.size() + 1) return;
    std::memcpy(data_, text.data(), text.size());
    data_[text.size()] = 0;
}

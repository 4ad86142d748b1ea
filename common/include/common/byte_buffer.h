// A growable block of bytes that either owns its data or only points at it.
#pragma once

#include <cstdint>
#include <string_view>

class ByteBuffer {
  public:
    // The allocation hook of the shared-object functions: (size, type 0) -> zeroed bytes, and the
    // matching free (pointer, type 0).
    using AllocProc = void* (*)(long size, int type);
    using FreeProc = void (*)(void* data, int type);

    explicit ByteBuffer(bool owns = true) : owns_(owns) {}
    ~ByteBuffer() { Free(); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // New data comes from `alloc` and goes back through `free` (both or neither).
    void SetAllocator(AllocProc alloc, FreeProc free) {
        allocator_ = alloc;
        free_ = free;
    }

    // An owning buffer deletes its data and holds nothing afterwards; a buffer that does not own
    // its data keeps the pointer and the size.
    void Free();
    // n <= 0 frees; the current size changes nothing; otherwise frees and takes n new zeroed
    // bytes. A failed allocation leaves the buffer empty.
    void Resize(int n);
    bool IsValid() const { return data_ != nullptr && size_ > 0; }
    // The text and a terminating NUL.
    void SetText(std::string_view text);

    int size() const { return size_; }
    uint8_t* data() const { return data_; }
    bool owns() const { return owns_; }

  private:
    int size_ = 0;
    uint8_t* data_ = nullptr;
    bool owns_;
    bool fromAllocator_ = false;  // how the data was made decides how it is freed
    AllocProc allocator_ = nullptr;
    FreeProc free_ = nullptr;
};

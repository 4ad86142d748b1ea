// The archive: buffered little-endian streams over a file or memory.
#include "base/archive.h"

#include <bit>
#include <cstring>

#include "base/file.h"
#include "base/text.h"

namespace base {

namespace {

const char* CauseText(int cause) {
    switch (cause) {
        case kArchiveNone:
            return "no error";
        case kArchiveReadOnly:
            return "write to a loading archive";
        case kArchiveEndOfFile:
            return "unexpected end of archive";
        case kArchiveWriteOnly:
            return "read from a storing archive";
        case kArchiveBadIndex:
            return "bad object index";
        case kArchiveBadClass:
            return "unknown or unexpected class in archive";
        case kArchiveBadSchema:
            return "unsupported schema in archive";
        default:
            return "archive error";
    }
}

}  // namespace

ArchiveException::ArchiveException(int cause, std::string fileName)
    : cause_(cause), fileName_(std::move(fileName)) {
    what_ = std::string(CauseText(cause)) + ", cause:" + std::to_string(cause);
    if (!fileName_.empty()) what_ += ", file:" + fileName_;
}

// The archive may start in the middle of a file: positions count from where the file stands now.
// When loading, the length is taken once, here, and BytesLeft relies on it afterwards. Buffers
// below 16 bytes are raised to 16.
Archive::Archive(File& file, Mode mode, size_t bufferSize)
    : mode_(mode), file_(&file), uncaught_(std::uncaught_exceptions()) {
    buffer_.resize(bufferSize < 16 ? 16 : bufferSize);
    bufferStart_ = file.GetPosition();
    if (mode == load) fileLength_ = file.GetLength();
}

Archive::Archive(std::string_view bytes)
    : mode_(load), memIn_(bytes), uncaught_(std::uncaught_exceptions()) {}

// Writing starts at the end of *out, so what the string already holds is kept and new bytes are
// appended.
Archive::Archive(std::string* out)
    : mode_(store), memOut_(out), uncaught_(std::uncaught_exceptions()), memPos_(out->size()) {}

Archive::~Archive() {
    if (closed_) return;
    // More exceptions in flight than at construction means this object is being unwound, so the
    // half-written buffer is dropped. An archive created while one exception was already in flight
    // compares 1 with 1 and still closes normally.
    if (std::uncaught_exceptions() > uncaught_) {
        Abort();
        return;
    }
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers that care call Close.
    }
}

void Archive::Throw(int cause) const {
    throw ArchiveException(cause, file_ ? file_->GetFilePath() : std::string());
}

void Archive::CheckUsable(bool forWriting) const {
    if (closed_) Throw(kArchiveGeneric);
    if (forWriting && mode_ == load) Throw(kArchiveReadOnly);
    if (!forWriting && mode_ == store) Throw(kArchiveWriteOnly);
}

void Archive::Flush() {
    if (closed_ || file_ == nullptr) return;
    if (mode_ == store) {
        if (bufferPos_ > 0) {
            file_->Write(buffer_.data(), bufferPos_);
            bufferStart_ += static_cast<int64_t>(bufferPos_);
            bufferPos_ = 0;
        }
    } else if (bufferEnd_ > 0) {
        // Give back what was read ahead, so that the file stands at the archive's position.
        int64_t position = GetPosition();
        // Example: the buffer starts at 100, 64 bytes were read ahead and 10 consumed. The file
        // stands at 164 and is moved back to 110.
        file_->Seek(position, File::begin);
        bufferStart_ = position;
        bufferPos_ = bufferEnd_ = 0;
    }
}

void Archive::Close() {
    if (closed_) return;
    // Must come before closed_ is set, because Flush does nothing on a closed archive.
    Flush();
    closed_ = true;
}

// Drops what is still buffered; blocks that already went to the file stay there.
void Archive::Abort() {
    bufferPos_ = bufferEnd_ = 0;
    closed_ = true;
}

// bufferStart_ is the file offset of the buffer's first byte in both modes, so adding bufferPos_
// gives the logical position.
int64_t Archive::GetPosition() const {
    if (file_ == nullptr) return static_cast<int64_t>(memPos_);
    return bufferStart_ + static_cast<int64_t>(bufferPos_);
}

void Archive::Seek(int64_t position) {
    if (closed_) Throw(kArchiveGeneric);
    if (file_ != nullptr) {
        // Pending bytes belong at the old position and have to be written before the file moves.
        Flush();
        if (position < 0) Throw(kArchiveGeneric);
        file_->Seek(position, File::begin);
        bufferStart_ = position;
        bufferPos_ = bufferEnd_ = 0;
        return;
    }
    size_t size = mode_ == load ? memIn_.size() : memOut_->size();
    // In memory the end itself is a legal target, but a position beyond it is refused, so Seek
    // cannot open a gap.
    if (position < 0 || static_cast<uint64_t>(position) > size) Throw(kArchiveGeneric);
    memPos_ = static_cast<size_t>(position);
}

uint64_t Archive::BytesLeft() const {
    if (mode_ != load) return 0;
    int64_t left = (file_ ? fileLength_ : static_cast<int64_t>(memIn_.size())) - GetPosition();
    return left > 0 ? static_cast<uint64_t>(left) : 0;
}

// Rejects a count the remaining input cannot hold, before a caller sizes anything by it. Dividing
// avoids an overflowing product: with 10 bytes left and 4 per item, 10 / 4 = 2, so a count of 3
// throws.
void Archive::CheckCount(uint64_t count, size_t bytesPerItem) const {
    if (bytesPerItem == 0 || count == 0) return;
    uint64_t left = BytesLeft();
    if (count > left / bytesPerItem) Throw(kArchiveEndOfFile);
}

void Archive::Write(const void* data, size_t count) {
    CheckUsable(true);
    if (count == 0) return;
    const char* p = static_cast<const char*>(data);
    if (file_ == nullptr) {
        // Grows the string only when the write passes its end; after a Seek back, existing bytes
        // are overwritten in place.
        if (memPos_ + count > memOut_->size()) memOut_->resize(memPos_ + count);
        std::memcpy(memOut_->data() + memPos_, p, count);
        memPos_ += count;
        return;
    }
    while (count > 0) {
        if (bufferPos_ == buffer_.size()) Flush();
        // The direct path needs an empty buffer, or bytes would reach the file out of order. With
        // a 16-byte buffer holding 10, a write of 30 copies 6, flushes, then sends the other 24
        // straight through.
        if (bufferPos_ == 0 && count >= buffer_.size()) {
            // Large blocks go straight to the file.
            file_->Write(p, count);
            bufferStart_ += static_cast<int64_t>(count);
            return;
        }
        size_t n = std::min(count, buffer_.size() - bufferPos_);
        std::memcpy(buffer_.data() + bufferPos_, p, n);
        bufferPos_ += n;
        p += n;
        count -= n;
    }
}

// Called once the buffer is used up, so moving bufferStart_ past the old contents leaves
// GetPosition unchanged. Returns 0 at the end of the file.
size_t Archive::FillBuffer() {
    bufferStart_ += static_cast<int64_t>(bufferEnd_);
    bufferPos_ = bufferEnd_ = 0;
    bufferEnd_ = file_->Read(buffer_.data(), buffer_.size());
    return bufferEnd_;
}

// Returns fewer bytes than asked at the end of the input instead of throwing; ReadExact turns that
// into an exception.
size_t Archive::Read(void* data, size_t count) {
    CheckUsable(false);
    char* p = static_cast<char*>(data);
    if (file_ == nullptr) {
        size_t n = std::min(count, memIn_.size() - std::min(memPos_, memIn_.size()));
        if (n > 0) std::memcpy(p, memIn_.data() + memPos_, n);
        memPos_ += n;
        return n;
    }
    size_t done = 0;
    while (done < count) {
        if (bufferPos_ == bufferEnd_ && FillBuffer() == 0) break;
        size_t n = std::min(count - done, bufferEnd_ - bufferPos_);
        std::memcpy(p + done, buffer_.data() + bufferPos_, n);
        bufferPos_ += n;
        done += n;
    }
    return done;
}

void Archive::ReadExact(void* data, size_t count) {
    if (Read(data, count) != count) Throw(kArchiveEndOfFile);
}

// Shifts give the same byte order on any host: 0x1234 with size 2 is written as 34 12. The size
// must not exceed 8, the length of the local array.
void Archive::WriteLittleEndian(uint64_t bits, size_t size) {
    unsigned char bytes[8];
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    Write(bytes, size);
}

uint64_t Archive::ReadLittleEndian(size_t size) {
    unsigned char bytes[8];
    ReadExact(bytes, size);
    uint64_t bits = 0;
    for (size_t i = 0; i < size; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return bits;
}

uint64_t Archive::FloatBits(float v) { return std::bit_cast<uint32_t>(v); }
uint64_t Archive::DoubleBits(double v) { return std::bit_cast<uint64_t>(v); }
float Archive::FloatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
double Archive::DoubleFromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

void Archive::WriteString(std::string_view s) {
    CheckUsable(true);
    size_t n = s.size();
    if (n > kMaxString) Throw(kArchiveGeneric);
    // The length prefix takes 1, 3 or 7 bytes: 5 is written as 05, 300 as FF 2C 01, and 65534 as
    // FF FF FF FE FF 00 00.
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        // 0xFFFE itself would read back as the Unicode marker.
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF)
              << static_cast<uint32_t>(n);
    }
    Write(s.data(), n);
}

std::string Archive::ReadString() {
    CheckUsable(false);
    bool wide = false;
    uint64_t length = 0;
    uint8_t b = 0;
    uint16_t w = 0;
    *this >> b;
    if (b == 0xFF) {
        *this >> w;
        if (w == 0xFFFE) {
            // UTF-16 marker; the length follows in the same scheme, in units.
            wide = true;
            *this >> b;
            if (b == 0xFF) *this >> w;
        }
    }
    // b is tested before w because w still holds 0xFFFE after a marker with a short length: FF FE
    // FF 03 means 3 units, hence 6 bytes.
    if (b < 0xFF) {
        length = b;
    } else if (w < 0xFFFF) {
        length = w;
    } else {
        uint32_t d = 0;
        *this >> d;
        length = d;
    }
    uint64_t bytes = wide ? length * 2 : length;
    // Checked before the string is allocated, so a damaged length cannot request more memory than
    // the input has bytes.
    if (bytes > kMaxString || bytes > BytesLeft()) Throw(kArchiveEndOfFile);
    std::string raw(static_cast<size_t>(bytes), '\0');
    ReadExact(raw.data(), raw.size());
    if (!wide) return raw;
    std::string gbk;
    Utf16LeToGbk(raw, &gbk);
    return gbk;
}

void Archive::WriteCount(uint32_t count) {
    // 0xFFFF is the escape value, so a count of 65535 already takes the long form: FF FF FF FF 00
    // 00.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << count;
    }
}

// bytesPerItem is the least space one item takes in the archive; 0 turns the plausibility check
// off.
uint32_t Archive::ReadCount(size_t bytesPerItem) {
    uint16_t w = 0;
    *this >> w;
    uint32_t count = w;
    if (w == 0xFFFF) *this >> count;
    CheckCount(count, bytesPerItem);
    return count;
}

}  // namespace base

// The archive of the framework's object serialisation: a loading or storing stream over a file
// or a memory buffer with little-endian primitives, counted strings, counts and objects written
// by class name. A short or damaged stream raises ArchiveException (kArchiveEndOfFile); lengths
// and counts are checked against the bytes left before anything is allocated.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/runtime_class.h"

namespace base {

class File;

// The framework's archive-error causes.
enum ArchiveCause : int {
    kArchiveNone = 0,
    kArchiveGeneric = 1,
    kArchiveReadOnly = 2,   // writing into a loading archive
    kArchiveEndOfFile = 3,  // short or damaged stream
    kArchiveWriteOnly = 4,  // reading from a storing archive
    kArchiveBadIndex = 5,
    kArchiveBadClass = 6,   // unknown or unsuitable class name in the stream
    kArchiveBadSchema = 7,  // the stream's schema differs from the class's
};

class ArchiveException : public std::exception {
  public:
    explicit ArchiveException(int cause, std::string fileName = std::string());
    int cause() const { return cause_; }
    const std::string& fileName() const { return fileName_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    int cause_;
    std::string fileName_;
    std::string what_;
};

class Archive {
  public:
    enum Mode : unsigned { store = 0, load = 1 };
    // Longest string read or written, in stream bytes.
    static constexpr size_t kMaxString = 64 * 1024;

    // Over an open file from its current position; the file must outlive the archive and is
    // left open by Close. File errors propagate as FileException.
    Archive(File& file, Mode mode, size_t bufferSize = 4096);
    // Loading from bytes in memory; they are not copied and must outlive the archive.
    explicit Archive(std::string_view bytes);
    explicit Archive(std::string&& bytes) = delete;  // would dangle
    // Storing into *out, from its current end; positions count from the start of *out.
    explicit Archive(std::string* out);
    // Flushes a storing archive that was not closed (errors ignored); drops the buffer
    // instead while an exception unwinds.
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    File* GetFile() const { return file_; }
    // The document whose objects are being loaded or stored (not owned).
    void* GetDocument() const { return document_; }
    void SetDocument(void* document) { document_ = document; }

    // Storing: writes the buffer to the file. Loading: puts the file back at the archive's
    // position.
    void Flush();
    // Flushes and detaches; later use throws kArchiveGeneric. The file stays open.
    void Close();
    // Detaches without writing what is still buffered; never throws.
    void Abort();

    // Position in the file or buffer, counting buffered bytes.
    int64_t GetPosition() const;
    // Flushes, then continues at `position` (e.g. back to a count written as a placeholder).
    void Seek(int64_t position);
    // Loading: bytes between the position and the end of the file or buffer.
    uint64_t BytesLeft() const;
    // Throws kArchiveEndOfFile unless `count` items of at least `bytesPerItem` bytes each can
    // still follow (for counts a caller reads itself, before it allocates for them).
    void CheckCount(uint64_t count, size_t bytesPerItem) const;

    void Write(const void* data, size_t count);
    // Reads up to `count` bytes; fewer at the end of the stream.
    size_t Read(void* data, size_t count);

    // Little-endian integers (8 to 64 bits), bool as one byte, float and double. `long` is 64
    // bits here: 32-bit fields use int32_t/uint32_t.
    template <typename T>
    requires std::is_arithmetic_v<T> Archive& operator<<(T value) {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        static_assert(!std::is_same_v<T, wchar_t> && !std::is_same_v<T, long double>);
        uint64_t bits = 0;
        if constexpr (std::is_same_v<T, bool>) {
            bits = value ? 1 : 0;
        } else if constexpr (std::is_floating_point_v<T>) {
            bits = sizeof(T) == 4 ? FloatBits(static_cast<float>(value))
                                  : DoubleBits(static_cast<double>(value));
        } else {
            bits = static_cast<uint64_t>(value);
        }
        WriteLittleEndian(bits, sizeof(T));
        return *this;
    }
    template <typename T>
    requires std::is_arithmetic_v<T> Archive& operator>>(T& value) {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        static_assert(!std::is_same_v<T, wchar_t> && !std::is_same_v<T, long double>);
        uint64_t bits = ReadLittleEndian(sizeof(T));
        if constexpr (std::is_same_v<T, bool>) {
            value = bits != 0;
        } else if constexpr (std::is_same_v<T, float>) {
            value = FloatFromBits(static_cast<uint32_t>(bits));
        } else if constexpr (std::is_same_v<T, double>) {
            value = DoubleFromBits(bits);
        } else {
            value = static_cast<T>(bits);
        }
        return *this;
    }

    // Counted strings: a length byte below 0xFF; else 0xFF and a 16-bit length below 0xFFFE;
    // else 0xFF, 0xFFFF and a 32-bit length; then the GBK bytes. 0xFF 0xFFFE marks a UTF-16LE
    // string (length in units, same scheme), which is read and converted to GBK, never
    // written. Longer than kMaxString throws (kArchiveGeneric writing, kArchiveEndOfFile
    // reading).
    void WriteString(std::string_view s);
    std::string ReadString();
    Archive& operator<<(std::string_view s) {
        WriteString(s);
        return *this;
    }
    Archive& operator<<(const char* s) { return *this << std::string_view(s ? s : ""); }
    Archive& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Archive& operator>>(std::string& s) {
        s = ReadString();
        return *this;
    }

    // Counts: 16 bits below 0xFFFF, else 0xFFFF and 32 bits. Reading checks the count against
    // the bytes left with `bytesPerItem` (0: no check; the caller bounds it).
    void WriteCount(uint32_t count);
    uint32_t ReadCount(size_t bytesPerItem = 1);

  private:
    static uint64_t FloatBits(float v);
    static uint64_t DoubleBits(double v);
    static float FloatFromBits(uint32_t bits);
    static double DoubleFromBits(uint64_t bits);
    void WriteLittleEndian(uint64_t bits, size_t size);
    uint64_t ReadLittleEndian(size_t size);
    void ReadExact(void* data, size_t count);
    void CheckUsable(bool forWriting) const;
    [[noreturn]] void Throw(int cause) const;
    size_t FillBuffer();

    Mode mode_;
    File* file_ = nullptr;
    std::string_view memIn_;
    std::string* memOut_ = nullptr;
    bool closed_ = false;
    int uncaught_ = 0;
    void* document_ = nullptr;

    // File mode: the buffer holds the bytes at [bufferStart_, bufferStart_ + bufferEnd_).
    std::vector<char> buffer_;
    int64_t bufferStart_ = 0;
    size_t bufferPos_ = 0;  // next byte to read or write within the buffer
    size_t bufferEnd_ = 0;  // loading: valid bytes in the buffer
    int64_t fileLength_ = 0;
    // Memory mode position.
    size_t memPos_ = 0;
};

// Writes the object's class name (a counted string) and schema (16 bits), then its Serialize.
// A class without a schema (kNoSchema) throws kArchiveBadClass.
void WriteObject(Archive& ar, Object& object);

namespace detail {
std::unique_ptr<Object> ReadObjectIn(Archive& ar, const RuntimeClass* expected, const void* module);
}

// Reads what WriteObject wrote and creates the object through the registry. A name that is
// unknown, not creatable or not a T throws kArchiveBadClass; another schema kArchiveBadSchema.
template <typename T = Object>
[[maybe_unused]] static inline std::unique_ptr<T> ReadObject(Archive& ar) {
    std::unique_ptr<Object> object =
        detail::ReadObjectIn(ar, T::StaticClass(), &::base::detail::moduleTag);
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

}  // namespace base

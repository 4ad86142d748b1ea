// What the sources that store received answers share: a bounds-checked view of an answer and
// the run-log lines for answers that do not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/code_info.h"

class CQXDisk;

namespace qdata::store {

inline constexpr const char* kModule = "RUVuraDar";
inline constexpr const char* kSourceFile = "QXDiskWriteData";

// A received answer: every read says how many bytes it needs and is refused outside them.
class AnswerView {
  public:
    AnswerView(const char* data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    const char* data() const { return data_; }
    bool Has(size_t offset, size_t bytes) const {
        return offset <= size_ && bytes <= size_ - offset;
    }
    const char* At(size_t offset) const { return data_ + offset; }
    uint16_t U16(size_t offset) const { return Read<uint16_t>(offset); }
    int16_t I16(size_t offset) const { return Read<int16_t>(offset); }
    int32_t I32(size_t offset) const { return Read<int32_t>(offset); }
    uint32_t U32(size_t offset) const { return Read<uint32_t>(offset); }
    uint16_t Type() const { return U16(0); }
    CodeInfo Code() const {
        CodeInfo code;
        if (Has(8, sizeof code)) std::memcpy(&code, data_ + 8, sizeof code);
        return code;
    }
    // The text of a fixed field, up to its first NUL.
    std::string Text(size_t offset, size_t width) const {
        if (!Has(offset, width)) return {};
        const char* p = data_ + offset;
        return std::string(p, strnlen(p, width));
    }

  private:
    template <typename T>
    T Read(size_t offset) const {
        T v{};
        if (Has(offset, sizeof v)) std::memcpy(&v, data_ + offset, sizeof v);
        return v;
    }

    const char* data_;
    size_t size_;
};

// "实时数据保存:数据长度错误" with the answer's type: the answer is shorter than its counts say.
void LogShortAnswer(uint16_t type, size_t length);
// The run-log line of a name from a server that would leave its folder.
void LogRefusedName(std::string_view name);
// True for a plain file name: not empty, not "." or "..", no ".." inside, no separator, drive
// colon or other character that a file name cannot hold.
bool IsPlainFileName(std::string_view name);
// The last element of a server's file path (after its last '\' or '/'). Empty, with a run-log
// line, when the path has a ".." element or the name is not plain.
std::string SafeFileNameOfPath(std::string_view path);
// The answers stored as files (qx_disk_store_files.cpp). 1 when something was stored.
int StoreInformationFile(CQXDisk& disk, const AnswerView& answer);   // 0x0501 to 0x0504
int StoreDeliveredFile(CQXDisk& disk, const AnswerView& answer);     // 0x0505
int StoreCommentaryAnswer(CQXDisk& disk, const AnswerView& answer);  // 0x0A08

// Replaces the file through a temporary file and a rename: a failed write leaves the old one.
bool ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace qdata::store

/*
 * Keeps a market's trend data in one file: a header, a table with one fixed-size entry per code,
 * then data blocks appended as codes first get data. OpenTrendFile gets the handle, and
 * OpenHistoryBaseFile then checks or rebuilds the file and loads the entries into the position map
 * shared with the bourse. The read and write calls for single codes find their offsets in that
 * map, so they return 0 for a code until it has been loaded. File errors are caught here, logged
 * and turned into return values.
 */
#include "qdata/trend_file.h"

#include <algorithm>
#include <cstring>

#include "common/init_file.h"
#include "common/run_log.h"

namespace {

constexpr const char* kModule = "RUVuraDar";
constexpr const char* kSource = "QXDisk";

int32_t ReadI32(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutI32(unsigned char* p, int32_t v) { std::memcpy(p, &v, 4); }

// Turns a short read into a FileException, so that callers handle it in the same catch as other
// file errors.
void ReadExactly(base::File& file, void* buffer, size_t size) {
    if (file.Read(buffer, size) != size) {
        throw base::FileException(base::FileError{});
    }
}

}  // namespace

// The raw bytes of the code are the key, so two codes match only if each byte is equal. The same
// bytes start a file entry.
std::string TrendPositionKey(const CodeInfo& code) {
    return std::string(reinterpret_cast<const char*>(&code), sizeof code);
}

// Writes the four 32-bit fields of a record, the first as 0. The reserve is not stored;
// OpenHistoryBaseFile derives it from the block offsets.
void NewStockPositionBase::SaveEntry(unsigned char* bytes) const {
    PutI32(bytes, 0);
    PutI32(bytes + 4, ownOffset);
    PutI32(bytes + 8, dataOffset);
    PutI32(bytes + 12, dataLength);
}

void NewStockPositionBase::LoadEntry(const unsigned char* bytes) {
    ownOffset = ReadI32(bytes + 4);
    dataOffset = ReadI32(bytes + 8);
    dataLength = ReadI32(bytes + 12);
}

void NewStockPositionEx::SaveEntry(unsigned char* bytes) const {
    NewStockPositionBase::SaveEntry(bytes);
    std::memcpy(bytes + 16, area, kPositionAreaSize);
}

void NewStockPositionEx::LoadEntry(const unsigned char* bytes) {
    NewStockPositionBase::LoadEntry(bytes);
    std::memcpy(area, bytes + 16, kPositionAreaSize);
}

// File::Close can throw, as the handler in Close below shows, and a destructor must not, hence
// Abort.
CQXBaseFile::~CQXBaseFile() {
    if (file_) file_->Abort();
}

void CQXBaseFile::Close() {
    if (!file_) return;
    try {
        file_->Close();
    } catch (const base::FileException& e) {
        ReportFileError(e);
        file_->Abort();
    }
    // Dropped after a failure too; with a handle still set, OpenTrendFile would not open anything.
    file_.reset();
}

// Returns false in every case, so a handler can log and give its caller 0 in one statement.
bool CQXBaseFile::ReportFileError(const base::FileException& e) {
    AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
    return false;
}

// Does nothing to a handle that is already open: path and truncate are then ignored. An existing
// file is opened without modeCreate, which would empty it. If truncating fails, the error is
// logged and the file stays open with its content.
int CQXBaseFile::OpenTrendFile(const std::string& path, bool truncate) {
    if (file_) return IsLoaded() ? 1 : 0;
    auto file = std::make_unique<base::File>();
    const unsigned flags =
        base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary;
    bool ok;
    if (base::File::Exists(path)) {
        ok = file->Open(path, flags);
        if (ok && truncate) {
            try {
                file->SetLength(0);
            } catch (const base::FileException& e) {
                ReportFileError(e);
            }
        }
    } else {
        ok = file->Open(path, flags | base::File::modeCreate);
    }
    if (ok) file_ = std::move(file);
    return IsLoaded() ? 1 : 0;
}

int CQXBaseFile::CompareHeader(const unsigned char* a, const unsigned char* b) const {
    return std::memcmp(a, b, kTrendHeaderSize);
}

int CQXBaseFile::WriteHeader(const unsigned char* header) {
    if (!file_ || header == nullptr) return 0;
    try {
        file_->SeekToBegin();
        file_->Write(header, kTrendHeaderSize);
        return 1;
    } catch (const base::FileException& e) {
        return ReportFileError(e);
    }
}

int CQXBaseFile::ReadHeader(unsigned char* header) {
    if (!file_ || header == nullptr) return 0;
    try {
        file_->SeekToBegin();
        ReadExactly(*file_, header, kTrendHeaderSize);
        return 1;
    } catch (const base::FileException& e) {
        return ReportFileError(e);
    }
}

// Makes the file match header and list, then loads its entries into the map. The count is written
// into the caller's header at offset 12, and codes past kTrendFileMaxEntries get no entry. Returns
// 1 when loaded, 0 for missing input, an empty list or a file that cannot be recreated, and -1
// after a file error.
int CQXBaseFile::OpenHistoryBaseFile(unsigned char header[kTrendHeaderSize],
                                     const std::vector<CodeInfo>& list, bool rebuild) {
    if (!file_ || header == nullptr || positions_ == nullptr) return 0;
    // The stored count is the clamped one, so the comparison uses it too.
    const int count = static_cast<int>(std::min<size_t>(list.size(), kTrendFileMaxEntries));
    PutI32(header + 12, count);
    try {
        bool readMode = false;
        const int64_t length = file_->GetLength();
        if (length > static_cast<int64_t>(kTrendHeaderSize)) {
            unsigned char stored[kTrendHeaderSize];
            file_->SeekToBegin();
            ReadExactly(*file_, stored, sizeof stored);
            // The stored file is kept only if its whole header matches, count included; the codes
            // then come from its entries and not from list.
            if (!rebuild && CompareHeader(stored, header) == 0) {
                if (length >= static_cast<int64_t>(kTrendHeaderSize + count * kTrendEntrySize)) {
                    readMode = true;
                } else {
                    AppendErrorReport(
                        kModule, kSource, __LINE__,
                        "trend file shorter than its entry area, rebuilt: " + file_->GetFilePath());
                }
            }
        }
        if (count <= 0) return 0;
        std::vector<unsigned char> area(static_cast<size_t>(count) * kTrendEntrySize);
        if (readMode) {
            file_->Seek(kTrendHeaderSize, base::File::begin);
            ReadExactly(*file_, area.data(), area.size());
            // Every record must point at itself and keep its block inside the file.
            const int64_t blocksStart = kTrendHeaderSize + area.size();
            for (int i = 0; i < count && readMode; ++i) {
                const unsigned char* rec = area.data() + i * kTrendEntrySize + 8;
                const int64_t own = ReadI32(rec + 4), data = ReadI32(rec + 8),
                              len = ReadI32(rec + 12);
                // Offset 0 means no block yet and needs length 0. Other blocks must start behind
                // the entry table and end within the file; the 64-bit values keep the sum from
                // overflowing.
                const bool blockOk =
                    data == 0 ? len == 0 : data >= blocksStart && len >= 0 && data + len <= length;
                if (own != static_cast<int64_t>(kTrendHeaderSize + i * kTrendEntrySize + 8) ||
                    !blockOk) {
                    AppendErrorReport(
                        kModule, kSource, __LINE__,
                        "damaged trend file entry, file rebuilt: " + file_->GetFilePath());
                    readMode = false;
                }
            }
        }
        if (!readMode) {
            // The path is fetched while the handle still exists. Opening with modeCreate then
            // empties the file, so a rebuild discards all stored blocks.
            const std::string path = file_->GetFilePath();
            file_->Abort();
            file_.reset();
            auto file = std::make_unique<base::File>();
            if (!file->Open(path, base::File::modeReadWrite | base::File::shareDenyNone |
                                      base::File::typeBinary | base::File::modeCreate)) {
                return 0;
            }
            file_ = std::move(file);
            // The buffer may still hold entries read from the rejected file.
            std::fill(area.begin(), area.end(), 0);
            for (int i = 0; i < count; ++i) {
                unsigned char* entry = area.data() + i * kTrendEntrySize;
                std::memcpy(entry, &list[i], sizeof(CodeInfo));
                // The own offset is the second field of the record, which starts 8 bytes into the
                // entry, behind the code. The data offset stays 0, meaning no block.
                PutI32(entry + 8 + 4,
                       static_cast<int32_t>(kTrendHeaderSize + i * kTrendEntrySize + 8));
            }
            file_->SeekToBegin();
            file_->Write(header, kTrendHeaderSize);
            file_->Write(area.data(), area.size());
        }
        const int64_t fileEnd = file_->GetLength();
        std::vector<NewStockPositionBase*> withBlocks;
        for (int i = 0; i < count; ++i) {
            const unsigned char* entry = area.data() + i * kTrendEntrySize;
            CodeInfo code;
            std::memcpy(&code, entry, sizeof code);
            // A position object already in the map is updated in place, so pointers to it remain
            // valid. Codes that are no longer in the file keep their old map entries.
            auto& slot = (*positions_)[TrendPositionKey(code)];
            auto* position = dynamic_cast<NewStockPositionBase*>(slot.get());
            if (position == nullptr) {
                slot = std::make_unique<NewStockPositionBase>();
                position = static_cast<NewStockPositionBase*>(slot.get());
            }
            position->LoadEntry(entry + 8);
            position->reserve = 0;
            if (position->dataOffset > 0) withBlocks.push_back(position);
        }
        std::sort(withBlocks.begin(), withBlocks.end(),
                  [](auto* a, auto* b) { return a->dataOffset < b->dataOffset; });
        // A block's room reaches to the start of the next block, or to the file end for the last
        // one. Blocks at 1000 and 1600 in a file of 2500 bytes get reserves of 600 and 900.
        for (size_t i = 0; i < withBlocks.size(); ++i) {
            const int64_t next =
                i + 1 < withBlocks.size() ? withBlocks[i + 1]->dataOffset : fileEnd;
            withBlocks[i]->reserve = static_cast<int32_t>(next - withBlocks[i]->dataOffset);
        }
        return 1;
    } catch (const base::FileException& e) {
        ReportFileError(e);
        return -1;
    }
}

NewStockPositionBase* CQXBaseFile::FindEntry(const CodeInfo& code) const {
    if (positions_ == nullptr) return nullptr;
    auto it = positions_->find(TrendPositionKey(code));
    return it == positions_->end() ? nullptr
                                   : dynamic_cast<NewStockPositionBase*>(it->second.get());
}

// The first write for a code appends a zero-padded block of reserveSize bytes; later calls ignore
// reserveSize and must fit that block. Data longer than the tick head rewrites only the part
// behind the head, so head size + 100 bytes writes 100. Shorter data overwrites the head and
// leaves the stored length alone.
int CQXBaseFile::WriteTrendRecord(const CodeInfo& code, const char* data, int length,
                                  int reserveSize) {
    NewStockPositionBase* entry = FindEntry(code);
    if (!file_ || entry == nullptr || data == nullptr || length <= 0) return 0;
    try {
        if (entry->dataOffset == 0) {
            if (reserveSize <= 0 || length > reserveSize) return 0;
            const int64_t end = file_->SeekToEnd();
            // Offsets are stored in 32 bits, so the end of the new block has to fit as well.
            if (end > INT32_MAX - reserveSize) return 0;
            std::vector<char> block(static_cast<size_t>(reserveSize), 0);
            std::memcpy(block.data(), data, static_cast<size_t>(length));
            file_->Write(block.data(), block.size());
            // Set only after the write has succeeded; if it throws, the code still counts as
            // having no block.
            entry->dataOffset = static_cast<int32_t>(end);
            entry->dataLength = length;
            entry->reserve = reserveSize;
        } else if (length > entry->reserve) {
            AppendErrorReport(kModule, kSource, __LINE__,
                              "trend data longer than its block, not written: " + code.GetCode());
            return 0;
        } else if (length > static_cast<int>(kTrendTickHeadSize)) {
            file_->Seek(entry->dataOffset + kTrendTickHeadSize, base::File::begin);
            file_->Write(data + kTrendTickHeadSize, length - kTrendTickHeadSize);
            entry->dataLength = length;
        } else {
            file_->Seek(entry->dataOffset, base::File::begin);
            file_->Write(data, static_cast<size_t>(length));
        }
        unsigned char image[16];
        entry->SaveEntry(image);
        // The entry follows the block, so a failed block write leaves the entry on disk unchanged.
        // Only the 16 bytes of fields are written, and the area behind them keeps its content.
        file_->Seek(entry->ownOffset, base::File::begin);
        file_->Write(image, sizeof image);
        return 1;
    } catch (const base::FileException& e) {
        return ReportFileError(e);
    }
}

// Reads a code's whole data into out and, if position is given, the start of its record, at most
// kPositionRecordSize bytes. A failed read of either clears out; a code without usable data
// returns 0 and leaves out as it was.
int CQXBaseFile::ReadTrendRecord(const CodeInfo& code, std::string* out, unsigned char* position,
                                 int positionLength) {
    NewStockPositionBase* entry = FindEntry(code);
    if (!file_ || entry == nullptr || out == nullptr || entry->dataOffset <= 0 ||
        entry->dataLength <= 0 || entry->dataLength > entry->reserve) {
        return 0;
    }
    try {
        out->assign(static_cast<size_t>(entry->dataLength), '\0');
        file_->Seek(entry->dataOffset, base::File::begin);
        if (file_->Read(out->data(), out->size()) != out->size()) {
            out->clear();
            return 0;
        }
        if (position != nullptr && positionLength > 0) {
            const size_t n = std::min<size_t>(positionLength, kPositionRecordSize);
            file_->Seek(entry->ownOffset, base::File::begin);
            ReadExactly(*file_, position, n);
        }
        return 1;
    } catch (const base::FileException& e) {
        out->clear();
        return ReportFileError(e);
    }
}

int CQXBaseFile::WritePositionPart(const CodeInfo& code, const void* data, int areaOffset,
                                   int length) {
    NewStockPositionBase* entry = FindEntry(code);
    if (!file_ || entry == nullptr || data == nullptr || areaOffset < 0 || length <= 0 ||
        areaOffset + length > static_cast<int>(kPositionAreaSize)) {
        return 0;
    }
    try {
        // The area starts behind the 16 bytes of fields, so areaOffset 4 lands at ownOffset + 20.
        // Only the file changes, not the position object in memory.
        file_->Seek(entry->ownOffset + 16 + areaOffset, base::File::begin);
        file_->Write(data, static_cast<size_t>(length));
        return 1;
    } catch (const base::FileException& e) {
        return ReportFileError(e);
    }
}

// Reads from the start of the record, fields first: a length of 20 gives the 16 bytes of fields
// and 4 bytes of the area.
int CQXBaseFile::ReadPosition(const CodeInfo& code, void* buffer, int length) {
    NewStockPositionBase* entry = FindEntry(code);
    if (!file_ || entry == nullptr || buffer == nullptr || length < 1 ||
        length > static_cast<int>(kPositionRecordSize)) {
        return 0;
    }
    try {
        file_->Seek(entry->ownOffset, base::File::begin);
        ReadExactly(*file_, buffer, static_cast<size_t>(length));
        return 1;
    } catch (const base::FileException& e) {
        return ReportFileError(e);
    }
}

// Returns the raw entry table straight from the file, without using the map. The count is set only
// after a full read, so it is 0 whenever the file is too short, has another magic or fails to
// read.
std::string CQXBaseFile::GetIndexEntries(int* count) {
    if (count != nullptr) *count = 0;
    if (!file_ || count == nullptr) return {};
    try {
        const int64_t length = file_->GetLength();
        if (length <= static_cast<int64_t>(kTrendHeaderSize)) return {};
        unsigned char header[kTrendHeaderSize];
        file_->SeekToBegin();
        ReadExactly(*file_, header, sizeof header);
        const int32_t n = ReadI32(header + 12);
        if (ReadI32(header) != kDataFileMagic || n < 0 || n > kTrendFileMaxEntries ||
            length < static_cast<int64_t>(kTrendHeaderSize + n * kTrendEntrySize)) {
            return {};
        }
        std::string area(static_cast<size_t>(n) * kTrendEntrySize, '\0');
        // No seek is needed, since reading the header has left the file at the first entry.
        ReadExactly(*file_, area.data(), area.size());
        *count = n;
        return area;
    } catch (const base::FileException& e) {
        ReportFileError(e);
        return {};
    }
}

// Only opens the file; the entries still have to be loaded. The map belongs to bourse, which
// therefore has to outlive the use of this object.
CQXTrendFile::CQXTrendFile(CQXBourseInfo& bourse, bool truncate) {
    positions_ = &bourse.newStockPositions;
    OpenTrendFile(GetTrendFilePath(bourse, "fen"), truncate);
}

bool IsTrendFileReady(const CQXBaseFile* file) {
    return file != nullptr && file->IsOpen() && file->IsLoaded();
}

// Points file at the bourse's map in any case. If the bourse already holds a ready trend file,
// this returns 1 without opening file itself.
int AttachBourse(CQXTrendFile& file, CQXBourseInfo& bourse, bool truncate) {
    file.SetPositionMap(&bourse.newStockPositions);
    if (IsTrendFileReady(dynamic_cast<const CQXBaseFile*>(bourse.trendFile.get()))) return 1;
    return file.OpenTrendFile(GetTrendFilePath(bourse, "fen"), truncate);
}

// A high byte of 0x51 keeps the whole low byte, other markets only its low four bits: 0x5123 gives
// 35, 0x1213 gives 3.
int GetMarketIndex(uint16_t market) {
    return static_cast<int16_t>(market & 0xFF00) == 0x5100 ? (market & 0xFF) : (market & 0x0F);
}

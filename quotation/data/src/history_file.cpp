/*
 * Stores the records of a bounded number of days in one file: a 28-byte head, a table of
 * fixed-size day entries, then the record blocks those entries point to. The constructor picks the
 * layout from the type tag and opens the file; Load must succeed before ReadDay or WriteDay does
 * anything. Load keeps the whole entry table in memory, ReadDay looks days up there and fetches
 * only the records from disk, and WriteDay changes both the table and the file. File exceptions
 * raised in these calls end in an error report and a return of 0.
 */
#include "qdata/history_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/run_log.h"

namespace {

constexpr const char* kModule = "RUVuraDar";
constexpr const char* kSource = "HisDataBaseFile";

// Entry fields: date at 4, offset at 8, count at 12, capacity at 14.
uint32_t DateOf(const unsigned char* e) {
    // Entries lie in a byte buffer without any alignment guarantee, so fields are copied with
    // memcpy rather than read through a cast pointer.
    uint32_t v;
    std::memcpy(&v, e + 4, 4);
    return v;
}
int32_t OffsetOf(const unsigned char* e) {
    int32_t v;
    std::memcpy(&v, e + 8, 4);
    return v;
}
uint16_t CountOf(const unsigned char* e) {
    uint16_t v;
    std::memcpy(&v, e + 12, 2);
    return v;
}
uint16_t CapacityOf(const unsigned char* e) {
    uint16_t v;
    std::memcpy(&v, e + 14, 2);
    return v;
}
void SetOffset(unsigned char* e, int64_t v) {
    const auto w = static_cast<int32_t>(v);
    std::memcpy(e + 8, &w, 4);
}
void SetCount(unsigned char* e, uint16_t v) { std::memcpy(e + 12, &v, 2); }
void SetCapacity(unsigned char* e, uint16_t v) { std::memcpy(e + 14, &v, 2); }

bool IsStoredDay(const unsigned char* e) {
    const auto date = static_cast<int32_t>(DateOf(e));
    return date > 0 && (date & 0xFFFF) != 0;
}

// A usable entry has a block position, at least one record, and room in its block for all the
// records it counts.
bool IsValidEntry(const unsigned char* e) {
    return OffsetOf(e) > 0 && CountOf(e) != 0 && CapacityOf(e) >= CountOf(e);
}

void ReadExactly(base::File& file, void* buffer, size_t size) {
    // A short read becomes an exception, so callers handle a truncated file in the same catch
    // block as a device error.
    if (file.Read(buffer, size) != size) throw base::FileException(base::FileError{});
}

}  // namespace

CHisDataFile::CHisDataFile(const std::string& path, int32_t typeTag) {
    head_.typeTag = typeTag;
    head_.created = static_cast<int64_t>(std::time(nullptr));
    switch (typeTag) {
        case kHisTagOrderBook:
            head_.recordSize = 96, head_.entrySize = 16, head_.capacity = 250;
            break;
        case kHisTagTrend:
            head_.recordSize = 20, head_.entrySize = 192, head_.capacity = 250;
            break;
        case kHisTagTicks:
            head_.recordSize = 24, head_.entrySize = 16, head_.capacity = 250;
            break;
        case kHisTagIndexDetail:
            head_.recordSize = 16, head_.entrySize = 16, head_.capacity = 250;
            break;
        case kHisTagSmall:
            head_.recordSize = 16, head_.entrySize = 16, head_.capacity = 12;
            break;
        default:
            Report("unsupported history file type " + std::to_string(typeTag), __LINE__);
            break;
    }
    auto file = std::make_unique<base::File>();
    // Creating without truncating keeps an existing file's contents; Load decides later whether
    // they fit. If the open fails, file_ stays null and the other methods return 0.
    if (file->Open(path, base::File::modeReadWrite | base::File::shareDenyNone |
                             base::File::typeBinary | base::File::modeCreate |
                             base::File::modeNoTruncate)) {
        file_ = std::move(file);
    }
}

CHisDataFile::~CHisDataFile() { Close(); }

// Returns false so that the int methods can log and return 0 in a single statement.
bool CHisDataFile::Report(const std::string& description, int line) {
    AppendErrorReport(kModule, kSource, line, description);
    return false;
}

void CHisDataFile::Close() {
    // The table goes first, so even an object that never had a file ends up unloaded. Nothing but
    // the constructor opens the file, so Load cannot revive a closed object.
    index_.clear();
    indexLoaded_ = false;
    if (!file_) return;
    try {
        file_->Close();
    } catch (const base::FileException&) {
        Report("Close file fialed!", __LINE__);
        file_->Abort();
    }
    file_.reset();
}

int64_t CHisDataFile::LowestOffset() const {
    // First byte a record block may occupy, just past the head and the full table. For the tick
    // layout this is 28 + 250 * 16 = 4028.
    return 28 + static_cast<int64_t>(head_.capacity) * head_.entrySize;
}

// Compares the stored head with the one the constructor prepared. A file that differs in any
// checked field is emptied and given a fresh head, which discards all its days.
int CHisDataFile::Load() {
    index_.clear();
    indexLoaded_ = false;
    if (!file_) return 0;
    try {
        unsigned char raw[sizeof(HisDataFileHead)] = {};
        file_->SeekToBegin();
        const size_t got = file_->Read(raw, sizeof raw);
        HisDataFileHead stored;
        std::memcpy(&stored, raw, sizeof stored);
        // The dayCount bounds matter beyond the layout match: other methods index the table up to
        // dayCount without checking again.
        const bool compatible =
            got == sizeof stored && stored.capacity >= stored.dayCount && stored.dayCount >= 0 &&
            stored.recordSize != 0 && stored.entrySize != 0 && stored.capacity == head_.capacity &&
            stored.recordSize == head_.recordSize && stored.entrySize == head_.entrySize &&
            stored.typeTag == head_.typeTag && stored.constant == kHisFileConstant;
        if (compatible) {
            head_ = stored;
        } else {
            head_.dayCount = 0;
            file_->SetLength(0);
            file_->SeekToBegin();
            file_->Write(&head_, sizeof head_);
        }
        // Zero filling comes before the read because a new file holds no table yet; whatever the
        // read does not reach stays as empty entries.
        index_.assign(static_cast<size_t>(head_.capacity) * head_.entrySize, 0);
        file_->Seek(28, base::File::begin);
        file_->Read(index_.data(), index_.size());
        indexLoaded_ = true;
        return 1;
    } catch (const base::FileException& e) {
        index_.clear();
        return Report(FileErrorText(e.error()), __LINE__);
    }
}

// A negative selector counts days back, zero means referenceDate, and a positive one is the date
// itself. Either output may be null, but not both.
int CHisDataFile::ReadDay(std::string* records, unsigned char* entryCopy, int32_t selector,
                          int16_t start, int16_t count, int32_t referenceDate) {
    if (!file_ || (records == nullptr && entryCopy == nullptr) || !indexLoaded_ ||
        head_.dayCount < 1 || head_.entrySize == 0) {
        return 0;
    }
    int chosen = -1;
    const int last = head_.dayCount - 1;
    if (selector < 0) {
        // Days back from the last one; a request's selector may be any negative number.
        int64_t back = selector;
        // With five days stored and selector -2, a reference date after the last day gives back =
        // -1 and entry 3; if the reference date is the last day itself, back stays -2 and entry 2
        // is chosen.
        if (static_cast<uint32_t>(referenceDate) > DateOf(Entry(last))) ++back;
        if (IsValidEntry(Entry(last)) && -back <= head_.dayCount) chosen = int(last + back);
    } else {
        const uint32_t date =
            selector == 0 ? static_cast<uint32_t>(referenceDate) : static_cast<uint32_t>(selector);
        for (int i = 0; i <= last; ++i) {
            if (DateOf(Entry(i)) == date) {
                chosen = i;
                break;
            }
        }
    }
    if (chosen < 0 || chosen > last || !IsStoredDay(Entry(chosen))) return 0;
    const unsigned char* entry = Entry(chosen);
    const int total = CountOf(entry);
    int first = 0;
    int n = 0;
    if (start == -1) {
        n = total;
    } else {
        // Here start is the number of records to skip at the end of the day, and count is cut to
        // what exists. With 240 records, start 10 and count 50, first is 180 and records 180 to
        // 229 are read.
        n = std::clamp<int>(count, 0, total);
        first = std::max(0, total - std::max<int>(start, 0) - n);
    }
    // The entry is handed out before any disk access, so it is filled even if reading the records
    // fails afterwards.
    if (entryCopy != nullptr) std::memcpy(entryCopy, entry, head_.entrySize);
    if (records == nullptr) return 1;
    try {
        const int64_t from = OffsetOf(entry) + static_cast<int64_t>(first) * head_.recordSize;
        const size_t bytes = static_cast<size_t>(n) * head_.recordSize;
        // The day's records must lie inside the file.
        if (OffsetOf(entry) < LowestOffset() ||
            from + static_cast<int64_t>(bytes) > file_->GetLength()) {
            return Report("history day outside the file: " + file_->GetFilePath(), __LINE__);
        }
        records->assign(bytes, '\0');
        file_->Seek(from, base::File::begin);
        ReadExactly(*file_, records->data(), bytes);
        return records->empty() ? 0 : 1;
    } catch (const base::FileException& e) {
        records->clear();
        return Report(FileErrorText(e.error()), __LINE__);
    }
}

// Replaces or adds one day. An existing day keeps its block while the new records fit; otherwise
// its block is cut out of the file and a new one starts at the end.
int CHisDataFile::WriteDay(const void* records, int n, const unsigned char* entryTemplate,
                           int32_t date) {
    if (!file_ || !indexLoaded_ || records == nullptr || n <= 0 || n > 0xFFFF ||
        head_.entrySize == 0) {
        return 0;
    }
    try {
        const size_t rs = head_.recordSize;
        int slot = -1;
        for (int i = 0; i < head_.dayCount; ++i) {
            if (IsStoredDay(Entry(i)) && static_cast<int32_t>(DateOf(Entry(i))) == date) {
                slot = i;
                break;
            }
        }
        unsigned char* entry;
        if (slot < 0) {
            if (head_.dayCount < head_.capacity) {
                slot = head_.dayCount++;
            } else {
                // Slot 0 is the oldest because every successful write leaves the table sorted by
                // date.
                slot = 0;  // the oldest day's records stay behind unreferenced
            }
            entry = Entry(slot);
            SetOffset(entry, std::max(file_->GetLength(), LowestOffset()));
            // A fresh block holds exactly these records.
            SetCapacity(entry, static_cast<uint16_t>(n));
        } else {
            entry = Entry(slot);
        }
        // Keeps a bad stored position from letting the records overwrite the head or the table.
        if (OffsetOf(entry) < LowestOffset()) SetOffset(entry, LowestOffset());
        if (n > CapacityOf(entry)) {
            const int64_t offset = OffsetOf(entry);
            const int64_t blockSize = static_cast<int64_t>(CapacityOf(entry)) * rs;
            const int64_t length = file_->GetLength();
            // Closes the gap by moving everything behind the old block down. With 24-byte records,
            // a block of 100 at 4028 ends at 6428; the bytes from there move to 4028 and the file
            // shrinks by 2400.
            if (length > offset + blockSize) {
                std::string rest(static_cast<size_t>(length - offset - blockSize), '\0');
                file_->Seek(offset + blockSize, base::File::begin);
                ReadExactly(*file_, rest.data(), rest.size());
                file_->Seek(offset, base::File::begin);
                file_->Write(rest.data(), rest.size());
                file_->SetLength(length - blockSize);
                for (int i = 0; i < head_.dayCount; ++i) {
                    // Blocks behind the removed one have moved, so their entries must follow by
                    // the same distance; in that example 6428 becomes 4028.
                    if (i != slot && OffsetOf(Entry(i)) > offset) {
                        SetOffset(Entry(i), OffsetOf(Entry(i)) - blockSize);
                    }
                }
            }
            SetOffset(entry, std::max(file_->GetLength(), LowestOffset()));
            SetCapacity(entry, static_cast<uint16_t>(n));
        }
        if (entryTemplate != nullptr) {
            // The template supplies the extra entry bytes, but its position and capacity describe
            // some other block, so the values worked out above are kept. Date and count are
            // overwritten next.
            std::vector<unsigned char> copy(entryTemplate, entryTemplate + head_.entrySize);
            const int32_t offset = OffsetOf(entry);
            const uint16_t capacity = CapacityOf(entry);
            std::memcpy(copy.data() + 8, &offset, 4);
            std::memcpy(entry, copy.data(), copy.size());
            SetCapacity(entry, capacity);
        }
        std::memcpy(entry + 4, &date, 4);
        SetCount(entry, static_cast<uint16_t>(n));
        if (CapacityOf(entry) < n) SetCapacity(entry, static_cast<uint16_t>(n));
        file_->Seek(OffsetOf(entry), base::File::begin);
        file_->Write(records, static_cast<size_t>(n) * rs);

        // Sorting works on copies because the entries are raw slices of one buffer whose size is
        // known only at run time. From here on slot and entry may no longer refer to the written
        // day.
        std::vector<std::vector<unsigned char>> used;
        for (int i = 0; i < head_.dayCount; ++i)
            used.emplace_back(Entry(i), Entry(i) + head_.entrySize);
        std::stable_sort(used.begin(), used.end(), [](const auto& a, const auto& b) {
            return DateOf(a.data()) < DateOf(b.data());
        });
        for (int i = 0; i < head_.dayCount; ++i)
            std::memcpy(Entry(i), used[i].data(), head_.entrySize);
        // The head carries dayCount, so it has to be written along with the table.
        file_->SeekToBegin();
        file_->Write(&head_, sizeof head_);
        file_->Write(index_.data(), index_.size());
        return 1;
    } catch (const base::FileException& e) {
        return Report(FileErrorText(e.error()), __LINE__);
    }
}

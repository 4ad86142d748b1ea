/*
 * Gives the rest of the program its small shared tools: a condition wait, a worker thread base, a
 * config tree read from ini files, the framework logger, and helpers for time, text and MD5. In
 * the config tree a root node owns one child per section, and keys and section names are compared
 * without regard to case. The logger takes its folder, level and retention from such a section in
 * Initial, which has to come before Start and Log for either to have an effect. A worker thread
 * ends only when its Run returns, since Stop merely raises a flag.
 */
#include "trading/utility.h"

#include <openssl/evp.h>

#include <cstdarg>
#include <cstdio>

#include "base/base64.h"
#include "base/clock.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/text.h"
#include "trading/log_writer.h"

namespace trading {

// ---- locks and threads --------------------------------------------------------------------

void CCondMutex::Wait() {
    // The caller must already hold m_; adopt_lock takes that lock over without locking again. The
    // wait has no predicate and may wake without a notification, so the caller has to test its own
    // condition again afterwards.
    std::unique_lock<std::mutex> lock(m_, std::adopt_lock);
    cv_.wait(lock);
    lock.release();  // the caller still holds the lock
}

CThreadInferface::~CThreadInferface() {
    // The flag goes up before the join, otherwise the join would wait for a Run that was never
    // told to end.
    stop_ = true;
    thread_.Join();
}

// Returns -1 if the thread is still running or cannot be started, and 0 once it is started. A
// thread that has ended can be started again.
int CThreadInferface::BeginThread() {
    if (thread_.IsRunning()) return -1;
    thread_.Join();  // a body that ended before
    // An earlier Stop leaves the flag set, and a new Run would see it at once. It is cleared after
    // the join, so the old body cannot see the change, and before the new thread starts.
    stop_ = false;
    if (!thread_.Start([this] {
            OnThreadStart();
            Run();
            OnThreadEnd();
        })) {
        return -1;
    }
    started_ = true;
    return 0;
}

// Returns only after the whole body, OnThreadEnd included, has finished; a Run that ignores stop_
// keeps the caller waiting here.
int CThreadInferface::EndThread() {
    Stop();
    thread_.Join();
    return 0;
}

int CThreadInferface::Stop() {
    stop_ = true;
    return 0;
}

// ---- configuration ------------------------------------------------------------------------

int CConfigImpl::Load(const std::string& path, bool) {
    base::ProfileFile file(path);
    // Both failure returns come before anything is cleared, so a missing or unreadable file leaves
    // the previous values in place.
    if (!file.Exists()) return -1;
    std::string bytes;
    // The bytes are not parsed; this read only proves that the file can be read before the old
    // contents go.
    if (!base::ReadWholeFile(path, &bytes)) return -1;
    values_.clear();
    // This destroys the child nodes, so section pointers obtained before a reload must not be used
    // after it.
    sections_.clear();
    for (const std::string& section : file.SectionNames()) {
        // Section names that differ only in case end up in the same node.
        CConfig* s = SetProperties(section);
        for (const auto& [key, value] : file.Entries(section)) {
            std::string existing;
            if (s->GetProperty(key, existing) != 0) s->SetProperty(key, value);  // first wins
        }
    }
    return 0;
}

CConfig* CConfigImpl::GetProperties(std::string_view section) {
    for (auto& [name, node] : sections_) {
        if (base::EqualsNoCase(name, section)) return node.get();
    }
    return nullptr;
}

// Finds or creates the section. The node stays owned by this object, and the returned pointer
// survives later additions because a growing list moves the owning pointers, not the nodes.
CConfig* CConfigImpl::SetProperties(std::string_view section) {
    if (CConfig* existing = GetProperties(section)) return existing;
    auto node = std::make_unique<CConfigImpl>();
    node->parent_ = this;
    CConfig* result = node.get();
    sections_.emplace_back(std::string(section), std::move(node));
    return result;
}

const CConfigImpl::Value* CConfigImpl::FindValue(std::string_view key) const {
    for (const Value& v : values_) {
        if (base::EqualsNoCase(v.key, key)) return &v;
    }
    return nullptr;
}

// Returns -1 and leaves value untouched if the key is missing; a key with an empty list counts as
// found and gives an empty string. For a longer list only the first item is returned.
int CConfigImpl::GetProperty(std::string_view key, std::string& value) const {
    const Value* v = FindValue(key);
    if (!v) return -1;
    value = v->items.empty() ? std::string() : v->items.front();
    return 0;
}

// Still returns -1 when the default is used, so the caller can tell it from a stored value.
int CConfigImpl::GetProperty(std::string_view key, std::string& value, std::string_view def) const {
    if (GetProperty(key, value) == 0) return 0;
    value = std::string(def);
    return -1;
}

int CConfigImpl::GetProperty(std::string_view key, std::vector<std::string>& values) const {
    const Value* v = FindValue(key);
    if (!v) return -1;
    values = v->items;
    return 0;
}

void CConfigImpl::SetProperty(std::string_view key, std::string_view value) {
    SetProperty(key, std::vector<std::string>{std::string(value)});
    // The list overload has just marked the entry as a list, so the mark is taken back here for a
    // single value.
    for (Value& v : values_) {
        if (base::EqualsNoCase(v.key, key)) v.isList = false;
    }
}

// An existing entry keeps its place and its first spelling: setting "LEVEL" over "level" changes
// the items, while GetKeys still reports "level".
void CConfigImpl::SetProperty(std::string_view key, const std::vector<std::string>& values) {
    for (Value& v : values_) {
        if (base::EqualsNoCase(v.key, key)) {
            v.items = values;
            v.isList = true;
            return;
        }
    }
    values_.push_back(Value{std::string(key), values, true});
}

std::vector<std::string> CConfigImpl::GetKeys() const {
    std::vector<std::string> keys;
    for (const Value& v : values_) keys.push_back(v.key);
    return keys;
}

// Climbs the parent links, so a call on any section node reaches the root.
CConfig* CConfigImpl::GetCfgGlobal() {
    CConfigImpl* node = this;
    while (node->parent_) node = node->parent_;
    return node;
}

// ---- framework logger ---------------------------------------------------------------------

CLogger::CLogger() = default;
CLogger::~CLogger() = default;

int CLogger::Initial(CConfig* section) {
    if (!section) return -1;
    std::string path;
    std::string level;
    std::string keep;
    section->GetProperty("path", path, "log\\framework\\");
    section->GetProperty("level", level, "3");
    section->GetProperty("keep_days", keep, "30");
    // The default above covers a missing key, this line a key that is present but empty. It also
    // guarantees that path.back() below has a character to read.
    if (path.empty()) path = "log\\framework\\";
    // A relative folder is resolved against the program's folder, not the current directory.
    if (!base::IsAbsolutePath(path)) path = base::ProgramFolder() + path;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    std::lock_guard<std::mutex> lock(mutex_);
    // A second Initial keeps the existing writer and only configures it anew.
    if (!writer_) writer_ = std::make_unique<CLogBaseEx>();
    writer_->Configure(path, 1, "", std::atoi(keep.c_str()));
    level_ = std::atoi(level.c_str());
    configured_ = true;
    return 0;
}

int CLogger::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writer_ && !writer_->IsStarted()) writer_->Start();
    return 0;
}

void CLogger::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writer_) writer_->EndThread();
}

void CLogger::Log(const char*, int, int level, int, const char* format, ...) {
    // Higher numbers are more detailed: with level 3, messages of level 0 to 3 pass and 4 is
    // dropped before any formatting is done.
    if (!configured_ || level > level_) return;
    va_list args;
    va_start(args, format);
    std::string text = base::FormatV(format, args);
    va_end(args);
    // The text is formatted before the lock is taken, so threads wait for each other only while
    // handing it over.
    std::lock_guard<std::mutex> lock(mutex_);
    if (writer_) writer_->Push("L" + std::to_string(level) + " " + text);
}

// ---- date, time, strings ------------------------------------------------------------------

std::string CVornDate::NowToString(std::string_view separator) {
    base::LocalTime t = base::LocalTimeNow();
    // A string_view need not end in a zero byte, which %s requires, hence the copy. An empty
    // separator gives eight digits in a row.
    std::string sep(separator);
    return base::Format("%04d%s%02d%s%02d", t.year, sep.c_str(), t.month, sep.c_str(), t.day);
}

std::string CVornTime::NowToString(std::string_view separator) {
    base::LocalTime t = base::LocalTimeNow();
    std::string sep(separator);
    return base::Format("%02d%s%02d%s%02d", t.hour, sep.c_str(), t.minute, sep.c_str(), t.second);
}

namespace strutils {

std::vector<std::string> explode(std::string_view separator, std::string_view text) {
    std::vector<std::string> out;
    // An empty separator would never move start forward, so the whole text is returned as one
    // item.
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    size_t start = 0;
    while (true) {
        size_t at = base::FindText(text, separator, start);
        if (at == std::string::npos) {
            // The rest is added even when empty, so the result has at least one item: "a,,b" split
            // at "," gives "a", "" and "b", and "a," gives "a" and "".
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// Line breaks are removed, not replaced: "a\r\nb" becomes "ab".
std::string stripNewLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

// Text that cannot be decoded gives an empty string, the same result as empty input.
std::string base64Decode(std::string_view text) {
    return base::Base64Decode(text, base::Base64Input::kLenient).value_or(std::string());
}

}  // namespace strutils

// Returns 32 lowercase hex digits, or an empty string if the digest could not be computed.
std::string MD5::ToMD5(const void* bytes, size_t count) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes, count, digest, &length, EVP_md5(), nullptr)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, and both halves are written even when zero, so byte 0x0a becomes "0a".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

}  // namespace trading

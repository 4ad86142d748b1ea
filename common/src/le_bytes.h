// Little-endian reads and writes of fixed fields in byte buffers (files and server answers).
// Callers check the bounds first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace le {

inline uint16_t U16(const char* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline int16_t I16(const char* p) { return static_cast<int16_t>(U16(p)); }
inline uint32_t U32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline int32_t I32(const char* p) { return static_cast<int32_t>(U32(p)); }
inline float F32(const char* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Put32(std::string& out, uint32_t v) {
    out.append(reinterpret_cast<const char*>(&v), 4);
}
inline void PutF32(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutBytes(std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
}
inline void PutZeros(std::string& out, size_t n) { out.append(n, '\0'); }

// A fixed text field: the bytes up to the first NUL, at most `size`.
inline std::string FieldText(const char* field, size_t size) {
    const void* nul = std::memchr(field, 0, size);
    return std::string(field,
                       nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}
// Writes `text` into a field of `size` bytes, cut or NUL-padded.
inline void PutField(std::string& out, const std::string& text, size_t size) {
    const size_t n = text.size() < size ? text.size() : size;
    out.append(text.data(), n);
    out.append(size - n, '\0');
}

}  // namespace le

// A small reader of the workbooks the exports write: the zip's entries (stored or deflated),
// the shared strings and the first sheet's cells and merged ranges, from the OOXML text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace xlsx_test {

// Files are read whole into memory and picked apart by searching text, with no XML parser.
// ReadFirstSheet gets the entries from ReadZip, which reads its little-endian header fields
// through Le, and it collects the shared strings before the cells, because a text cell holds only
// an index into them. Markup escapes are undone in strings and in the sheet name. A file that is
// no zip, or has no first sheet, comes back with ok still false.
inline uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// The entries of a zip file by name; empty when it is no zip.
inline std::map<std::string, std::string> ReadZip(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string zip = ss.str();
    std::map<std::string, std::string> out;
    // The directory's end record sits at the tail of the file, so the search runs backwards; its
    // fixed part is 22 bytes long.
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return out;
    // Offset 10 of the end record holds the number of entries, offset 16 the start of the central
    // directory.
    const uint32_t count = Le(zip, end + 10, 2);
    size_t at = Le(zip, end + 16, 4);
    for (uint32_t i = 0; i < count && at + 46 <= zip.size(); ++i) {
        // The sizes come from the central directory, since a writer that streams may leave them
        // zero in the local header.
        const uint32_t method = Le(zip, at + 10, 2);
        const uint32_t packed = Le(zip, at + 20, 4);
        const uint32_t size = Le(zip, at + 24, 4);
        const uint32_t nameLen = Le(zip, at + 28, 2);
        const uint32_t extraLen = Le(zip, at + 30, 2);
        const uint32_t commentLen = Le(zip, at + 32, 2);
        const uint32_t local = Le(zip, at + 42, 4);
        const std::string name = zip.substr(at + 46, nameLen);
        // The local header has 30 fixed bytes and its own name and extra lengths, which can differ
        // from the central ones. A header at 100 with a 19-byte name and no extra field puts the
        // data at 149.
        const size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
        std::string bytes;
        if (method == 0) {
            bytes = zip.substr(data, packed);
        } else if (method == 8) {
            // Sized before the output pointer is taken. With the full size known, one inflate call
            // can finish the entry.
            bytes.resize(size);
            z_stream z{};
            // Negative window bits mean raw deflate data: zip entries carry no zlib header or
            // checksum.
            inflateInit2(&z, -15);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(bytes.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        // An entry packed by another method is still listed, with empty content.
        out[name] = bytes;
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

// The ampersand comes last, so "&amp;lt;" ends as "&lt;" and not as "<". The search goes on behind
// each replacement, so a new "&" is not read a second time.
inline std::string Unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::string(to).size())
            s.replace(p, std::string(from).size(), to);
    return s;
}

struct Sheet {
    std::string name;
    std::map<std::string, std::string> cells;  // "B2" -> UTF-8 text
    std::vector<std::string> merges;           // "A1:D1"
    bool ok = false;
};

inline Sheet ReadFirstSheet(const std::string& path) {
    Sheet sheet;
    const auto zip = ReadZip(path);
    auto it = zip.find("xl/worksheets/sheet1.xml");
    if (it == zip.end()) return sheet;
    std::vector<std::string> strings;
    if (auto s = zip.find("xl/sharedStrings.xml"); s != zip.end()) {
        const std::string& x = s->second;
        // The strings are stored in file order, which makes their position the index the cells
        // refer to.
        for (size_t p = 0; (p = x.find("<si>", p)) != std::string::npos;) {
            const size_t e = x.find("</si>", p);
            std::string text;
            // A string with mixed formatting is split over several text runs; they are joined.
            // Looking for the closing bracket skips attributes on the tag.
            for (size_t t = x.find("<t", p); t != std::string::npos && t < e;
                 t = x.find("<t", t + 1)) {
                const size_t open = x.find('>', t) + 1;
                text += x.substr(open, x.find("</t>", open) - open);
            }
            strings.push_back(Unescape(text));
            p = e;
        }
    }
    if (auto w = zip.find("xl/workbook.xml"); w != zip.end()) {
        const size_t p = w->second.find("<sheet name=\"");
        if (p != std::string::npos) {
            const size_t b = p + 13;
            sheet.name = Unescape(w->second.substr(b, w->second.find('"', b) - b));
        }
    }
    const std::string& x = it->second;
    for (size_t p = 0; (p = x.find("<c r=\"", p)) != std::string::npos; ++p) {
        const size_t b = p + 6;
        const std::string ref = x.substr(b, x.find('"', b) - b);
        const size_t close = x.find('>', p);
        // Such a cell carries at most a style and gets no entry in the map.
        if (x[close - 1] == '/') continue;  // an empty cell
        const std::string head = x.substr(p, close - p);
        const size_t v = x.find("<v>", close);
        const size_t ve = x.find("</v>", v);
        // The search for a value is not bound to this cell, so one found behind its closing tag
        // belongs to a later cell and is left out.
        if (v == std::string::npos || ve > x.find("</c>", close)) continue;
        const std::string value = x.substr(v + 3, ve - v - 3);
        // Type "s" marks an index into the shared strings, and at() throws when it is out of
        // range. Other values are kept as the text in the file.
        sheet.cells[ref] = head.find("t=\"s\"") != std::string::npos
                               ? strings.at(std::stoul(value))
                               : value;
    }
    // The ranges are kept in the file's order and as written, such as "A1:D1".
    for (size_t p = 0; (p = x.find("<mergeCell ref=\"", p)) != std::string::npos; ++p) {
        const size_t b = p + 16;
        sheet.merges.push_back(x.substr(b, x.find('"', b) - b));
    }
    sheet.ok = true;
    return sheet;
}

}  // namespace xlsx_test

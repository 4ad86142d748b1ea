#!/usr/bin/env python3
"""Writes the seed corpus of the data store's fuzz targets into corpus/<target>/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAR5 = 1709568000  # 2024-03-05 00:00 in Asia/Shanghai
SH600000 = struct.pack("<H", 0x1101) + b"600000"
GOLD = struct.pack("<H", 0x6101) + b"AU9999"
SHINDEX = struct.pack("<H", 0x1100) + b"1A0001"


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def field(text, size):
    data = text.encode("gb18030")[:size]
    return data + b"\0" * (size - len(data))


def pattern(n, first=1):
    return bytes((first + i * 7) & 255 for i in range(n))


def day_import():
    dad = b"JUNK"
    for code, times in ((b"SH600000", (MAR5, MAR5 + 86400)), (b"sz1", (MAR5,))):
        dad += struct.pack("<I", 0xFFFFFFFF) + code.ljust(8, b" ") + b"\0" * 20
        for t in times:
            dad += struct.pack("<q", t) + struct.pack("<7f", 2.3, 3.3, 1.3, 5.3, 1234.9, 56789.6, 0)
    write("qdata_day_import", "dad", b"\x00" + dad)
    write("qdata_day_import", "dad_no_unit", b"\x02" + dad)
    dfx = struct.pack("<Iqii", 12344321, MAR5, 2, 4000)
    for market, code, dates in ((0x1100, b"600000", (20240305, 20240306)), (0x1200, b"000001", (20240305,))):
        dfx += struct.pack("<IH", 0xFFFFFFFF, market) + code + b"\0" * 12 + struct.pack("<I", 30 * len(dates))
        for d in dates:
            dfx += struct.pack("<7i", d, 1, 2, 3, 4, 5, 6) + struct.pack("<H", 0x80)
    write("qdata_day_import", "dfx", b"\x01" + dfx + struct.pack("<II", 0xFFFFFFFF, 0))
    write("qdata_day_import", "dfx_cut", b"\x01" + dfx[:-7])


def history(tag, record, entry, capacity, days):
    head = struct.pack("<iqiiHHi", tag, MAR5, 2003, len(days), record, entry, capacity)
    index = bytearray(capacity * entry)
    body = b""
    offset = 28 + capacity * entry
    for i, (date, n) in enumerate(days):
        e = struct.pack("<IIiHH", 0, date, offset + len(body), n, n)
        if entry == 192:
            e += struct.pack("<I", date) + b"\0" * 172
        index[i * entry:(i + 1) * entry] = e
        body += pattern(n * record, i)
    return head + bytes(index) + body


def files():
    params = struct.pack("<BhhI", 1, -1, 3, 20240304)[:8]
    kinds = [(20031001, 96, 16, 250), (20031002, 20, 192, 250), (20031003, 24, 16, 250),
             (20031004, 16, 16, 250), (20031006, 16, 16, 12)]
    for k, (tag, record, entry, capacity) in enumerate(kinds):
        data = history(tag, record, entry, capacity, [(20240304, 3), (20240305, 2)])
        write("qdata_files", "history_%d" % k, bytes([k]) + params + data)
    # A trend file of two entries: header, 318-byte entries, then their data blocks.
    codes = [SH600000, GOLD]
    header = struct.pack("<iiii", 12344321, 20240305, 4000, len(codes))
    blocks_at = 16 + 318 * len(codes)
    entries = b""
    blocks = b""
    for i, code in enumerate(codes):
        own = 16 + 318 * i + 8
        data = pattern(432 + 36 * 2, i)
        entries += code + struct.pack("<iiii", 0, own, blocks_at + len(blocks), len(data)) + pattern(294, i)
        blocks += data
    write("qdata_files", "trend", b"\x05" + bytes([2, 100, 50, 0, 0, 1, 0, 24]) + header + entries + blocks)
    # Bar files of 40-byte records: days, then minutes (minute date numbers pass INT32_MAX).
    days = b"".join(struct.pack("<I5iIiii", 20240101 + i, 100 + i, 110 + i, 90 + i, 105 + i, 1000, 50, 0, 0, 0)
                    for i in range(5))
    minutes = b"".join(struct.pack("<I5iIiii", 2403050931 + i, 100, 110, 90, 105, 1000, 50, 0, 0, 0)
                       for i in range(5))
    write("qdata_files", "day_bars", b"\x06" + bytes([0, 1, 0, 0, 0, 3, 0, 1]) + days)
    write("qdata_files", "day_bars_adjusted", b"\x06" + bytes([0, 1, 0, 1, 0, 10, 0, 4]) + days)
    write("qdata_files", "minute_bars", b"\x07" + bytes([4, 5, 0, 0, 0, 2, 0, 0]) + minutes)


def tools():
    source = b"".join(struct.pack("<I6iI", 20100130 + i, 1, 2, 3, 4, 5, 6, 0x12345678) + b"\0" * 8
                      for i in range(3))
    write("qdata_tools", "merge_days", b"\x00" + bytes([0, 0, 0, 0, 0, 3, 0, 0]) + source)
    write("qdata_tools", "merge_from_data", b"\x00" + bytes([16, 0, 0, 0, 0, 0, 0, 0]) + source)
    minutes = b"".join(struct.pack("<I6iI", 1300930 + i, 1, 2, 3, 4, 5, 6, 0) + b"\0" * 8 for i in range(3))
    write("qdata_tools", "merge_minutes", b"\x00" + bytes([1, 0, 0, 0, 0, 2, 0, 0]) + minutes)
    head = struct.pack("<IIIII", 20040401, 0, 0, 2, 0)
    record = field("600000", 6) + pattern(480)
    write("qdata_tools", "finance", b"\x01" + bytes(8) + head + record + field("000001", 6) + pattern(480, 3))
    write("qdata_tools", "finance_keep_running", b"\x04" + bytes([1] + [0] * 7) + head + record)
    ini = "[板块]\r\n有色金属=0,2\r\n黄金=2,1\r\n\"引号\"=1,5\r\n".encode("gb18030")
    data = (SH600000 + b"\0" * 4) + (GOLD + b"\0" * 4) + (SHINDEX + b"\0" * 4)
    write("qdata_tools", "blocks", b"\x02" + struct.pack("<BH", 0, len(ini)) + bytes(5) + ini + data)


def head(type_, code, count=0, word=0):
    return struct.pack("<HBBI", type_, 7, 0, 0x01020304) + code + struct.pack("<HH", count, word)


def requests():
    one = [0x0201, 0x0202, 0x0203, 0x0205, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0601,
           0x0602, 0x0603, 0x0604, 0x0605, 0x060B, 0x0702, 0x0703, 0x0501, 0x0502, 0x0503,
           0x0504, 0x0802, 0x0901, 0x0A08]
    for t in one:
        write("qdata_requests", "r%04x" % t, b"\x01" + head(t, SH600000, 2) + SH600000 + GOLD)
    bars = struct.pack("<HHIHH", 1, 0, 0, 10, 0x10) + SH600000 + b"\0" * 4
    for t in (0x0401, 0x0402):
        write("qdata_requests", "r%04x" % t, b"\x03" + head(t, SH600000, 3) + bars)
    write("qdata_requests", "init", b"\x05" + head(0x0A02, SHINDEX, 1) + SHINDEX)
    parts = [head(0x0201, SH600000, 1) + SH600000, head(0x0301, GOLD, 1) + GOLD]
    batch = struct.pack("<H", 0x8FFE) + b"\0" * 14 + struct.pack("<h", len(parts)) + \
        b"".join(struct.pack("<H", len(p)) for p in parts) + b"".join(parts)
    write("qdata_requests", "batch", b"\x01" + batch)


def answers():
    def counted(t, count_at, count, first, size, wide, code=SH600000):
        a = bytearray(head(t, code) + bytes(first + count * size - 20))
        struct.pack_into("<I" if wide else "<H", a, count_at, count)
        a[first:] = pattern(count * size)
        return bytes(a)
    real_time = head(0x0201, SH600000, 2) + SH600000 + pattern(136) + GOLD + pattern(136, 5)
    trend = bytearray(head(0x0301, SH600000, 3) + bytes(188 + 24))
    for i in range(3):
        struct.pack_into("<ii", trend, 208 + 8 * i, 1000 + i, 2000 + i)
    cases = {
        "real_time": real_time,
        "sorted": real_time.replace(b"\x01\x02", b"\x03\x02", 1),
        "trend": bytes(trend),
        "strength": counted(0x0303, 16, 2, 20, 8, False),
        "interest": counted(0x060B, 16, 2, 20, 4, False),
        "last_ticks": counted(0x0603, 16, 2, 20, 24, True),
        "index_trend": counted(0x0703, 96, 2, 100, 8, True),
        "ticks": counted(0x0601, 16, 2, 20, 24, False),
        "index_detail": counted(0x0605, 16, 2, 20, 16, False),
        "order_book": counted(0x0602, 24, 2, 28, 96, True),
        "finance": counted(0x0802, 16, 2, 20, 160, False),
        "mass": counted(0x0901, 144, 2, 148, 24, True),
    }
    item = struct.pack("<ii", 1, 2) + field("title", 64) + struct.pack("<HH", 3, 3) + b"abc"
    cases["commentary"] = head(0x0A08, SH600000) [:16] + struct.pack("<HH", 264, 1) + item
    info = bytearray(head(0x0501, SH600000) + bytes(404))
    key = "%s分时资讯路径;资讯商;上证分时;infopath.ini".encode("gb18030")
    info[32:32 + len(key)] = key
    info[224:229] = b"i.txt"
    struct.pack_into("<i", info, 416, 4)
    cases["information"] = bytes(info) + b"text"
    cases["delivered"] = b"\x05\x05" + bytes(info)[2:] + b"text"
    for i, (name, a) in enumerate(cases.items()):
        write("qdata_answers", name, bytes([0 if name != "trend" else 2]) + a)
    finance = bytes(8) + field("600000", 6) + pattern(160)
    write("qdata_answers", "finance_file", b"\x03" + finance)
    exrights = bytes(12) + b"\0\0" + field("600000", 6) + bytes(8) + struct.pack("<iffff", MAR5, 0.1, 0.2, 3.0, 0.1) + \
        struct.pack("<i", -1)
    write("qdata_answers", "exrights_file", b"\x0b" + exrights)
    write("qdata_answers", "commentary_item", b"\x04" + item)


if __name__ == "__main__":
    day_import()
    files()
    tools()
    requests()
    answers()

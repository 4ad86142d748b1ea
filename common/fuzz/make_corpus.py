#!/usr/bin/env python3
"""Writes the seed corpus of the quotation foundation's fuzz targets into corpus/<target>/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def field(text, size):
    data = text.encode("gb18030")[:size]
    return data + b"\0" * (size - len(data))


def code(market, text):
    return struct.pack("<H", market) + field(text, 6)


def market_type(name, market, count, first, minutes=240):
    sessions = struct.pack("<hh", 570, 690) + struct.pack("<hh", 780, 900) + struct.pack("<hh", -1, -1) * 9
    return (field(name, 20) + struct.pack("<HhhhhH", market, count, first, 1000, minutes, 120) +
            sessions + struct.pack("<hh", 0, 2))


def market_block(name, market, types, stocks, date=20240305):
    b = field(name, 20) + struct.pack("<HHII", market, len(types), date, 0)
    b += b"".join(types) + struct.pack("<HH", len(stocks), 0)
    for stock_name, stock_market, text, prev in stocks:
        b += field(stock_name, 16) + code(stock_market, text) + struct.pack("<ii", prev, 100000)
    return b


def answer(blocks):
    return b"\0" * 16 + struct.pack("<HH", len(blocks), 0) + b"".join(blocks)


SHANGHAI = market_block("上海", 0x1100, [market_type("上证指数", 0x1100, 1, 0),
                                          market_type("上证A股", 0x1101, 2, 1)],
                        [("上证指数", 0x1100, "1A0001", 300000), ("浦发银行", 0x1101, "600000", 10500),
                         ("白云机场", 0x1101, "600004", 12000)])
GOLD = market_block("黄金", 0x6100, [market_type("现货", 0x6101, 2, 0, 660)],
                    [("黄金9999", 0x6101, "AU9999", 450000), ("黄金延期", 0x6101, "AUTD", 451000)])
BLOCKS = market_block("板块", 0x1400, [market_type("板块指数", 0x1400, 1, 0)],
                      [("有色金属", 0x1400, "1B0001", 1000)])


def init_answers():
    write("common_init_answer", "shanghai", answer([SHANGHAI]))
    write("common_init_answer", "three", answer([SHANGHAI, GOLD, BLOCKS]))
    write("common_init_answer", "cut", answer([SHANGHAI, GOLD])[:-20])
    write("common_init_answer", "empty_market", answer([market_block("空", 0x1200, [], [])]))


def bitmap():
    pixels = bytes(range(24))
    head = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    eight = struct.pack("<IiiHHIIiiII", 40, 4, -2, 1, 8, 0, 8, 0, 0, 2, 0) + b"\0\0\xff\0\xff\0\0\0" + bytes(8)
    return [struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) + head + pixels,
            struct.pack("<2sIHHI", b"BM", 14 + len(eight), 0, 0, 62) + eight]


def files():
    # 0: block files, both layouts.
    keys = code(0x1101, "600000") + code(0x6101, "AU9999") + code(0x1100, "1A0001") + b"\x01\x11"
    write("common_files", "block_current", b"\x00" + struct.pack("<i", 888) + keys)
    old = struct.pack("<h", 165) + b"\0" * 4 + b"".join(
        b"\0\0" + field(t, 6) + b"\0" * 4 for t in ("600000", "000001", "AU9999"))
    write("common_files", "block_old", b"\x05" + old)
    # 1: initialisation files; 9: of the block bourse (88-byte records).
    image = bytearray(6272)
    image[0:len(SHANGHAI[:32])] = SHANGHAI[:32]
    records = b"".join(field("浦发银行", 16) + code(0x1101, "600000") + struct.pack("<ii", 10500, 0) +
                       b"\0" * 24 for _ in range(2))
    write("common_files", "init", b"\x01" + struct.pack("<i", 1000) + bytes(image) + struct.pack("<i", 2) + records)
    write("common_files", "init_blocks", b"\x0b" + struct.pack("<i", 1000) + bytes(image) + struct.pack("<i", 1) +
          b"\0" * 88)
    write("common_files", "init_other_version", b"\x01" + struct.pack("<i", 999) + b"\0" * 40)
    # 2: finance figures: an 8-byte head, 166-byte records with the code at byte 4.
    record = b"\0" * 4 + field("600000", 6) + b"\0" * 8 + b"".join(struct.pack("<f", i * 1.5) for i in range(37))
    write("common_files", "finance", b"\x02" + b"\0" * 8 + record + record.replace(b"600000", b"600004"))
    # 3: ex-rights events: a 12-byte head, 16-byte groups (code at 2), 20-byte events, -1 ends.
    group = b"\0\0" + field("600000", 6) + b"\0" * 8
    event = struct.pack("<iffff", 1136044800, 0.1, 0.3, 4.5, 0.2)
    later = struct.pack("<iffff", 1262275200, 0.0, 0.0, 0.0, 0.5)
    write("common_files", "exrights", b"\x03" + b"\0" * 12 + group + event + later + struct.pack("<i", -1))
    write("common_files", "exrights_no_end", b"\x03" + b"\0" * 12 + group + event)
    # 4: bitmap files.
    for i, data in enumerate(bitmap()):
        write("common_files", "bitmap_%d" % i, b"\x04" + data)


if __name__ == "__main__":
    init_answers()
    files()

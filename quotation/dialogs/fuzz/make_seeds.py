#!/usr/bin/env python3
"""Writes the seed corpora of the dialogs' fuzz targets: alarm files, quote packets of the
alarm's walk and broker queue answers, whole and damaged."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def alarm_file(records, popup=1, count=None, mask=2043):
    head = struct.pack("<8d", 5, 5, 5, 0.1, 50, 0.1, 50, 500)
    body = b"".join(records)
    n = len(records) if count is None else count
    return head + struct.pack("<iIi", n, mask, 0) + body + struct.pack("<i", popup)


def stock(code, market, up, down, hi, lo, vol):
    return bytes([len(code)]) + code + struct.pack("<Hddiii", market, up, down, hi, lo, vol)


def code(market, text):
    return struct.pack("<H", market) + text.ljust(6, b"\0")


def quote(market, text, block, last=56100, minute=30, trade=5, total=1000):
    r = bytearray(32 + block)
    r[0:8] = code(market, text)
    struct.pack_into("<H", r, 8, minute)
    struct.pack_into("<I", r, 12, trade)
    for off, v in ((32, 56000), (40, 55800), (44, last)):
        if off + 4 <= len(r):
            struct.pack_into("<i", r, off, v)
    if 52 <= len(r):
        struct.pack_into("<I", r, 48, total)
    if 56 <= len(r):
        struct.pack_into("<f", r, 52, 1.0)
    if 140 <= len(r):
        struct.pack_into("<i", r, 136, 1)
    return bytes(r)


def packet(kind, records, count=None):
    n = len(records) if count is None else count
    return struct.pack("<HBBI8sHH", kind, 0, 0, 0, b"\0" * 8, n, 0) + b"".join(records)


def queues(seats, count=None):
    body = b""
    for seat, items in seats:
        body += seat + struct.pack("<i", len(items))
        for c, side, levels, places in items:
            body += c + struct.pack("<Bbbx", side, levels, places)
    n = len(seats) if count is None else count
    return struct.pack("<HBBI8sHH", 0x0805, 1, 0, 7, b"\0" * 8, n, 0) + body


def main():
    two = [stock(b"AU9999", 0x6101, 588, 532, 56000, 56000, -1), stock(b"AU50", 0x6101, 600, 500, 1, 2, 3)]
    write("alarm_file_reader", "empty_list", alarm_file([]))
    write("alarm_file_reader", "two_stocks", alarm_file(two))
    write("alarm_file_reader", "cut_in_record", alarm_file(two)[:100])
    write("alarm_file_reader", "negative_count", alarm_file([], count=-1))
    write("alarm_file_reader", "huge_count", alarm_file(two, count=0x7FFFFFFF))

    gold = quote(0x6101, b"AU9999", 112, last=59000)
    deferred = quote(0x6102, b"AUTD", 164, last=0)
    forex = quote(0x8101, b"USDCNY", 24)
    write("alarm_quote_walk", "push_two", packet(0x0A03, [gold, deferred]))
    write("alarm_quote_walk", "quotes_forex", packet(0x0201, [forex, gold]))
    write("alarm_quote_walk", "count_beyond", packet(0x0201, [gold], count=500))
    write("alarm_quote_walk", "cut", packet(0x0A03, [gold, deferred])[:200])
    write("alarm_quote_walk", "hong_kong_first", packet(0x0201, [quote(0x2101, b"00005", 108), gold]))

    hsbc, tencent = code(0x2101, b"00005"), code(0x2101, b"00700")
    write("broker_queue_answer", "two_seats",
          queues([(b"1001", [(hsbc, 1, 2, 3), (tencent, 0, 1, 0)]), (b"1002", [(tencent, 0, 4, 5)])]))
    write("broker_queue_answer", "count_beyond", queues([(b"1001", [(hsbc, 1, 2, 3)])], count=9))
    bad = bytearray(queues([(b"1001", [(hsbc, 1, 2, 3)])]))
    struct.pack_into("<i", bad, 24, -1)
    write("broker_queue_answer", "negative_items", bytes(bad))


if __name__ == "__main__":
    main()

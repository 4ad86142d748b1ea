#!/usr/bin/env python3
"""Writes the seeds of the panels' fuzz targets: order-book answers of the three layouts, push
items, values and limit-price answers."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "order_book_answers")
os.makedirs(out, exist_ok=True)


def head(kind, count):
    return struct.pack("<HBBI8sHH", kind, 1, 0, 7, b"\x01\x61AU9999", 2, 0) + struct.pack("<ii", 20260105, count)


def stock(n):
    body = b""
    for i in range(n):
        body += struct.pack("<hHIii", i, 100, 1000 * (i + 1), 1010, 1005)
        body += struct.pack("<10i", *([1000, 300] * 5)) + struct.pack("<10i", *([1010, 40] * 5))
    return head(0x0602, n) + body


def hk(n):
    body = b""
    for i in range(n):
        body += struct.pack("<hHIiiii", i, 100, 500 * (i + 1), 1010, 1005, 1000, 1010)
        body += struct.pack("<10i", *range(10)) + b"\0" * 20
    return head(0x0607, n) + body


def futures(n):
    body = b""
    for i in range(n):
        body += struct.pack("<hIi", i, 10 * (i + 1), 41200) + b"\0" * 8
        body += struct.pack("<10i", 5000 + i, 41190, 3, 41210, 4, 5000, 1, 2, 3, 4)
    return head(0x0608, n) + body


def push(selector, record):
    item = b"\x01\x61AU9999" + struct.pack("<HBxI", 60, 5, 7) + b"\0" * 16
    return bytes([selector]) + item + record


seeds = {
    "stock.bin": stock(3),
    "hk.bin": hk(2),
    "futures.bin": futures(3),
    "huge_count.bin": head(0x0602, 0x7FFFFFFF) + stock(1)[28:],
    "cut.bin": futures(2)[:-5],
    "push_stock.bin": push(0 + 3 * 2, struct.pack("<28i", *range(100, 128))),
    "push_futures.bin": push(2 + 3 * 3, struct.pack("<41i", *range(200, 241))),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

side = os.path.join(here, "corpus", "side_value_answers")
os.makedirs(side, exist_ok=True)
values = struct.pack("<HBBI8sI", 0x0606, 1, 0, 7, b"\x01\x61AU9999", 0)
values += struct.pack("<IfiiiiiiiiiI", 100000, 5.6e7, 56000, 82, 55000, 54000, 53000, 57000, 52000, 60000, 50000, 0)
limits = struct.pack("<HBBI8sI", 0x0207, 1, 0, 7, b"\x01\x61AU9999", 0) + b"\x01\x61AU9999" + struct.pack("<ff", 61600.0, 50400.0)
for name, data in {"values.bin": values, "limits.bin": limits, "values_cut.bin": values[:40]}.items():
    with open(os.path.join(side, name), "wb") as f:
        f.write(data)

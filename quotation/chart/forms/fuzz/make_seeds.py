#!/usr/bin/env python3
"""Writes the seeds of the futures form target: a mode byte, then a quote answer, trend, tick and
past-day trend answers and a common push of the deferred gold contract, whole and cut short."""
import os
import struct
import sys

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "forms_futures_answer")
os.makedirs(folder, exist_ok=True)
code = struct.pack("<H6s", 0x6102, b"AUTD")
other = struct.pack("<H6s", 0x6101, b"AU9999")


def record():
    r = struct.pack("<iiiiiiii", 560100, 567100, 558200, 566750, 10178, 116028, 563910, 56605 * 100)
    r += b"\0" * 12
    r += struct.pack("<iiiiiiiiii", 592100, 535720, 1, 114574, 3392, 2035, 2544, 1696, 0, 580)
    for k in range(5):
        r += struct.pack("<ii", 566750 - 110 * k, 33 + k)
    for k in range(5):
        r += struct.pack("<ii", 566860 + 110 * k, 96 - k)
    assert len(r) == 164
    return r


block = struct.pack("<iiiiii", 0x3A, 4, 5423, 4755, 5089, 5089)


def head(kind, count=1, at=code):
    return struct.pack("<HBBI", kind, 1, 0, 0) + at + struct.pack("<hH", count, 0)


seeds = {
    "quote": head(0x0201) + code + block + record(),
    "trend": head(0x0301) + block + record(),
    "tick": head(0x0305)[:16] + block + record(),
    "trend_day": struct.pack("<HBBI", 0x0304, 1, 0, 0) + code + struct.pack("<ii", 20261228, 563910)
    + record() + struct.pack("<h", 0x3A) + b"\0" * 8,
    "push": struct.pack("<HBBI", 0x0A01, 0, 0, 0) + code + struct.pack("<hH", 2, 0)
    + other + block + b"\0" * 112 + code + block + record(),
}
for name, body in seeds.items():
    for mode in (0, 1):
        with open(os.path.join(folder, "%s_%d" % (name, mode)), "wb") as f:
            f.write(bytes([mode]) + body)
    with open(os.path.join(folder, name + "_cut"), "wb") as f:
        f.write(bytes([0]) + body[: len(body) // 2])

# The foreign form's target: the mode byte picks the instrument (bits 1-2: forex, market type
# 0x6300, foreign metal) and the trend-bound mode (bit 0).
foreign = os.path.join(os.path.dirname(folder), "forms_foreign_answer")
os.makedirs(foreign, exist_ok=True)
codes = [struct.pack("<H6s", 0x8101, b"USDJPY"), struct.pack("<H6s", 0x6301, b"HSI"),
         struct.pack("<H6s", 0x5201, b"XAU")]
forex = struct.pack("<iiiiii", 156100, 157200, 155800, 156750, 156740, 156760)
stock = struct.pack("<iiiiIf", 20100, 20400, 19900, 20250, 91000, 1.5e8)
for k in range(5):
    stock += struct.pack("<iI", 20250 - 5 * k, 10 + k)
for k in range(5):
    stock += struct.pack("<iI", 20255 + 5 * k, 20 + k)
stock += struct.pack("<ii", 1, 0)
assert len(stock) == 112
records = [forex, stock, record()]
for i, (c, r) in enumerate(zip(codes, records)):
    bodies = {
        "quote": head(0x0201, 1, c) + c + block + r,
        "trend": head(0x0301, 1, c) + block + r,
        "push": struct.pack("<HBBI", 0x0A01, 0, 0, 0) + c + struct.pack("<hH", 1, 0) + c + block + r,
        "trend_day": struct.pack("<HBBI", 0x0304, 1, 0, 0) + c + struct.pack("<ii", 20261228, 235000)
        + r + b"\0" * 200,
    }
    for name, body in bodies.items():
        with open(os.path.join(foreign, "%s_%d" % (name, i)), "wb") as f:
            f.write(bytes([i << 1 | (name == "trend_day")]) + body)
        with open(os.path.join(foreign, "%s_%d_cut" % (name, i)), "wb") as f:
            f.write(bytes([i << 1]) + body[: len(body) // 2])

# The price-volume panel's target: the mode byte picks the instrument (bit 1: a Hong Kong share,
# else deferred gold) and the trend-bound mode (bit 0).
spread = os.path.join(os.path.dirname(folder), "forms_spread_answer")
os.makedirs(spread, exist_ok=True)


def ticks(n, start=566000):
    out = b""
    for i in range(n):
        price = start + 10 * (i % 7)
        out += struct.pack("<iiiiii", 36000 + i, price, 100 * (i + 1), price - 10 * (i % 3), price + 10, 0)
    return out


spread_seeds = {
    "list": (0, struct.pack("<HBBI", 0x0601, 1, 0, 0) + code + struct.pack("<I", 12) + ticks(12)),
    "list_overcount": (0, struct.pack("<HBBI", 0x0601, 1, 0, 0) + code + struct.pack("<I", 900) + ticks(3)),
    "past": (1, struct.pack("<HBBI", 0x0604, 1, 0, 0) + code + struct.pack("<I", 6) + ticks(6)),
    "tick_push": (0, struct.pack("<HBBI", 0x0A06, 0, 0, 0) + code + struct.pack("<hH", 2, 0)
                  + other + struct.pack("<I", 1) + ticks(1) + code + struct.pack("<I", 4) + ticks(4)),
    "push": (0, struct.pack("<HBBI", 0x0A01, 0, 0, 0) + code + struct.pack("<hH", 1, 0) + code + block + record()),
    "hk_list": (2, struct.pack("<HBBI", 0x0601, 1, 0, 0) + struct.pack("<H6s", 0x2001, b"00005")
                + struct.pack("<I", 5) + ticks(5, 45000)),
}
for name, (mode, body) in spread_seeds.items():
    with open(os.path.join(spread, name), "wb") as f:
        f.write(bytes([mode]) + body)
    with open(os.path.join(spread, name + "_cut"), "wb") as f:
        f.write(bytes([mode]) + body[: len(body) // 2])

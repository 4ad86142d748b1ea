#!/usr/bin/env python3
"""Writes the seed corpus of the window layer's fuzz target into corpus/ui_bitmap/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    folder = os.path.join(HERE, "corpus", "ui_bitmap")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def dib(width, height, bits, compression=0, header=40, colors=None, masks=b""):
    """A packed DIB: info header, masks or colour table, rows padded to 4 bytes."""
    if colors is None:
        colors = 1 << bits if bits <= 8 else 0
    table = b"".join(struct.pack("<BBBB", (i * 37) & 255, (i * 91) & 255, (i * 13) & 255, 0)
                     for i in range(colors))
    stride = ((abs(width) * bits + 31) // 32) * 4
    pixels = bytes((i * 7) & 255 for i in range(stride * abs(height)))
    if header == 12:  # the core header, 3-byte colour entries
        table = b"".join(table[i:i + 3] for i in range(0, len(table), 4))
        head = struct.pack("<IHHHH", 12, width, abs(height), 1, bits)
    else:
        head = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                           len(pixels), 2835, 2835, colors if bits <= 8 else 0, 0)
        head += b"\0" * (header - 40)
    return head + masks + table + pixels, len(head) + len(masks) + len(table)


def bmp(packed, offset):
    return struct.pack("<2sIHHI", b"BM", 14 + len(packed), 0, 0, 14 + offset) + packed


def main():
    rgb565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    argb = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    cases = {
        "mono": dib(9, 3, 1),
        "four": dib(5, 2, 4),
        "eight": dib(3, -3, 8, colors=20),  # top-down, short colour table
        "rgb555": dib(4, 2, 16),
        "rgb565": dib(4, 2, 16, compression=3, masks=rgb565),
        "rgb24": dib(3, 2, 24),
        "argb32": dib(2, 2, 32, compression=3, masks=argb),
        "rgb32": dib(2, -2, 32),
        "v5head": dib(2, 2, 24, header=124),
        "core": dib(4, 2, 8, header=12),
        "rle8": dib(4, 2, 8, compression=1),
    }
    for i, (name, (packed, offset)) in enumerate(cases.items()):
        write(name + "_file", bytes([0 + 3 * (i % 8)]) + bmp(packed, offset))
        write(name + "_path", bytes([2 + 3 * (i % 8)]) + bmp(packed, offset))
        write(name + "_dib", bytes([1 + 3 * (i % 8)]) + packed)


if __name__ == "__main__":
    main()

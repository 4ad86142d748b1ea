#!/usr/bin/env python3
"""Writes the seed corpus of the platform base's fuzz targets into corpus/<target>/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def profiles():
    gbk = "行情设置".encode("gb18030")
    files = {
        "plain": b"[Main]\r\nServer=10.0.0.1\r\nPort = 7709 \r\n\r\n[Other]\r\nName=\"quoted value\"\r\n",
        "comments": b"; comment\r\nbefore=section\r\n[A]\r\n;k=v\r\n=empty key\r\nno equals\r\nk=1\r\n[a]\r\nK=2\r\n",
        "binary": b"[Bin]\r\nData=ABCDEFGHIJKLMNOP\r\nOdd=ABC\r\nNum=-42abc\r\n",
        "gbk": b"[" + gbk + b"]\n" + gbk + b"=" + gbk + b"\n[open section\nx=y\n",
        "lf_only": b"[S]\nk=v\n[S]\nk=w\n[T]\n",
    }
    for i, (name, text) in enumerate(files.items()):
        for control in (0x00, 0x45, 0x8A, 0xC3):
            write("base_profile", "%s_%02x" % (name, control), bytes([control + i]) + text)


def counted(text):
    data = text.encode("gb18030")
    if len(data) < 0xFF:
        return bytes([len(data)]) + data
    return b"\xff" + struct.pack("<H", len(data)) + data


def archives():
    # Each read is steered by the op byte before it (op % 12; see base_archive.cpp).
    figure = (bytes([7]) + counted("FuzzFigure") + struct.pack("<H", 1) + struct.pack("<H", 2) +
              struct.pack("<II", 7, 8) + counted("gold") + b"\x01" + counted("FuzzFigure") +
              struct.pack("<HH", 1, 0) + counted("") + b"\x00")
    ints = bytes([0, 0x85, 1]) + struct.pack("<H", 513) + bytes([2]) + struct.pack("<i", -5) + \
        bytes([3]) + struct.pack("<q", 1 << 40) + bytes([4]) + struct.pack("<df", 0.5, 2.0)
    strings = bytes([5]) + counted("AG(T+D)") + bytes([5]) + counted("x" * 300) + \
        bytes([5]) + b"\xff\xfe\xff" + bytes([2]) + "金".encode("utf-16-le")
    counts = bytes([6 + 12 * 4]) + struct.pack("<H", 3) + b"\0" * 12 + bytes([6]) + \
        b"\xff\xff" + struct.pack("<I", 2) + b"ab" + bytes([10]) + struct.pack("<I", 1) + b"z"
    seeks = bytes([9 + 12 * 5]) + b"abcde" + bytes([11]) + struct.pack("<H", 8) + b"tail"
    unknown = bytes([8]) + counted("NoSuchClass") + struct.pack("<H", 0)
    # A page file: view count, version, code, period, size words, each read in turn.
    page = bytes([1]) + struct.pack("<h", 2) + bytes([1]) + struct.pack("<H", 2) + bytes([5]) + \
        counted("AU9999") + bytes([2]) + struct.pack("<iI", 30, 0x00280107) + figure
    for name, stream in (("figure", figure), ("ints", ints), ("strings", strings),
                         ("counts", counts), ("seeks", seeks), ("unknown", unknown),
                         ("page", page)):
        write("base_archive", name + "_mem", b"\x00" + stream)
        write("base_archive", name + "_file", b"\x07" + stream)


if __name__ == "__main__":
    profiles()
    archives()

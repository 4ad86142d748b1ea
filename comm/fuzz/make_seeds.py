#!/usr/bin/env python3
"""Writes the seed corpora of the communication library's fuzz targets into corpus/<target>/."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def frame(payload):
    return b"2010" + struct.pack("<I", len(payload)) + payload


def envelope(payload):
    packed = zlib.compress(payload)
    return struct.pack("<HHII", 0x8001, 0, len(packed), len(payload)) + packed + b"\0"


def reads(flag, *chunks):
    """The frame parser target's input: the cookie flag, then each read behind its 2-byte length."""
    out = bytes([flag])
    for chunk in chunks:
        out += struct.pack(">H", len(chunk) - 1) + chunk
    return out


quote = struct.pack("<HHI", 0x0412, 0, 7) + b"AU9999\0\0" + bytes(range(40))
big = b"".join(struct.pack("<Ii", 20240100 + i, 4000 + i) for i in range(60))
cookie_answer = b"errno=0\nmsg=ok\n[cookie]{" + struct.pack("<I", 5) + b"}abcde"

write("comm_frame_parser", "one_frame", reads(0, frame(quote)))
write("comm_frame_parser", "split_frames", reads(0, frame(quote)[:5], frame(quote)[5:] + frame(b"\x05\x09\0\0")))
write("comm_frame_parser", "envelope", reads(0, frame(envelope(big))))
write("comm_frame_parser", "noise_then_frame", reads(0, b"xx20" + frame(quote)))
write("comm_frame_parser", "cookie_then_frame", reads(1, cookie_answer + frame(quote)))

write("comm_envelope", "bars", envelope(big))
write("comm_envelope", "short", envelope(b"A" * 60))
write("comm_envelope", "cut", envelope(big)[:30])

cookie_packet = struct.pack("<HHI", 7611, 64001, 24 + len(cookie_answer)) + bytes(24) + cookie_answer
write("comm_cookie_answer", "accepted", cookie_answer)
write("comm_cookie_answer", "refused", b"errno=5\nmsg=\xb4\xed\xce\xf3\n")
write("comm_cookie_answer", "packet", cookie_packet)
write("comm_cookie_answer", "cut_block", b"[cookie]{" + struct.pack("<I", 99) + b"}ab")

accepted = struct.pack("<HHIHH", 0x0101, 0, 1, 0x0200, 0) + bytes(6) + struct.pack("<HH", 0, 0) + bytes(20)
refused_text = struct.pack("<H", 0x0104) + bytes(18) + "用户名或密码错误".encode("gb18030") + b"\0"
refused_code = bytes(16) + struct.pack("<HH", 3, 0) + struct.pack("<i", 6) + b"denied" + bytes(4)
login_record = bytearray(148)
struct.pack_into("<IIHHHH", login_record, 0, 1, 3, 0, 0, 0, 0)
struct.pack_into("<HH", login_record, 16, 16, 8)
login_record[20:24] = b"user"
login_record[84:148] = b"t" * 64
login_record = bytes(login_record)
write("comm_login_answer", "accepted", accepted)
write("comm_login_answer", "accepted_envelope", envelope(accepted + bytes(40)))
write("comm_login_answer", "refused_text", refused_text)
write("comm_login_answer", "refused_code", refused_code)
write("comm_login_answer", "login_record", frame(login_record))
write("comm_login_answer", "tunnel", b"GET /pobrk.dll?00000000ABCD HTTP/1.1\r\nAuthorization: Basic dXNlcjpwYXNz\r\n\r\n")
write("comm_login_answer", "socks5_auth", b"\x01\x04user\x04pass")


def realtime_record(market, code, size):
    r = bytearray(size)
    for off in range(12, size - 3, 4):
        struct.pack_into("<i", r, off, off)
    struct.pack_into("<H", r, 0, market)
    r[2:2 + len(code)] = code
    return bytes(r)


def realtime_answer(kind, count, records):
    return struct.pack("<H", kind) + bytes(14) + struct.pack("<hH", count, 0) + b"".join(records)


def info_answer(path, data, length=None):
    a = bytearray(420)
    struct.pack_into("<H", a, 0, 0x0503)
    a[224:224 + len(path)] = path
    struct.pack_into("<i", a, 416, len(data) if length is None else length)
    return bytes(a) + data


relay = realtime_answer(0x0201, 3, [realtime_record(0x4101, b"CU0603", 196),
                                    realtime_record(0x8000, b"USDJPY", 56),
                                    realtime_record(0x1101, b"600000", 144)])
write("comm_data_interface_answer", "realtime", relay)
write("comm_data_interface_answer", "realtime_cut", relay[:150])
write("comm_data_interface_answer", "push_envelope", envelope(realtime_answer(0x0A01, 2, [realtime_record(0x8000, b"EURUSD", 56)] * 2)))
write("comm_data_interface_answer", "info_file", info_answer(b"lme\\gold.txt", "黄金".encode("gb18030")))
write("comm_data_interface_answer", "info_climbing", info_answer(b"..\\..\\Setting\\x.ini", b"[x]"))
write("comm_data_interface_answer", "info_long", info_answer(b"a.txt", b"abc", 9999))

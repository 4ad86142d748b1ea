#!/usr/bin/env python3
"""Writes the seed corpus of the proxy negotiation's fuzz target into corpus/net_proxy_answer/.

The first byte picks the request (protocol = byte % 4: SOCKS4, SOCKS4A, SOCKS5, HTTP CONNECT;
4: the HTTP 1.1 form; 8: credentials); then come pieces of the answer, each a size byte (the
piece is 1 + byte % 16 long) and its bytes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.join(HERE, "corpus", "net_proxy_answer")


def write(name, data):
    os.makedirs(BASE, exist_ok=True)
    with open(os.path.join(BASE, name), "wb") as f:
        f.write(data)


def pieces(b, size=15):
    out = b""
    i = 0
    while i < len(b):
        n = min(size, len(b) - i)
        out += bytes([n - 1]) + b[i:i + n]
        i += n
    return out


write("socks4_granted", bytes([0]) + pieces(bytes([0, 90, 0, 0, 0, 0, 0, 0]) + b"SV"))
write("socks4_refused", bytes([0]) + pieces(bytes([0, 91])))
write("socks5_plain", bytes([2]) + pieces(bytes([5, 0])) +
      pieces(bytes([5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90])))
write("socks5_auth", bytes([2 | 8]) + pieces(bytes([5, 2])) + pieces(bytes([1, 0])) +
      pieces(bytes([5, 0, 0, 3, 4]) + b"host" + bytes([0, 80])))
write("socks5_ipv6", bytes([2]) + pieces(bytes([5, 0])) +
      pieces(bytes([5, 0, 0, 4]) + bytes(16) + bytes([0, 80])))
write("http10_granted", bytes([3]) + pieces(b"HTTP/1.0 200 Connection established\r\n\r\nSV"))
write("http10_refused", bytes([3]) + pieces(b"HTTP/1.0 403 Forbidden\r\n\r\n"))
write("http11_granted", bytes([3 | 4 | 8]) + pieces(b"HTTP/1.1 200 OK\r\nVia: x\r\n\r\nSV"))
write("http11_refused", bytes([3 | 4]) +
      pieces(b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n"))

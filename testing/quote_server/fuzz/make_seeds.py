#!/usr/bin/env python3
"""Writes the seeds of quote_sim_requests: a few requests of the client and a batch of them."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "quote_sim_requests")


def code(market, text):
    return struct.pack("<H", market) + text.encode().ljust(6, b"\0")


def request(kind, head, codes, body=b"", count=None):
    n = len(codes) if count is None else count
    return (struct.pack("<HBBI", kind, 5, 4, 7) + head + struct.pack("<hH", n, 0)
            + b"".join(codes) + body)


au = code(0x6101, "AU9999")
td = code(0x6102, "AGTD")
seeds = {
    "quotes": request(0x0201, au, [au, td]),
    "trend": request(0x0301, td, [td]),
    "history": request(0x0402, au, [], struct.pack("<HHIHHH", 1, 0, 0, 100, 0x10, 0) [:12]
                       + au + b"\0" * 4, 3),
    "report": request(0x0203, b"\0" * 8, [], struct.pack("<HhhBBHI", 0x6100, 0, 5, 1, 0, 10057, 0)
                      + b"\0" * 10, 3),
    "push": request(0x0A01, b"\0" * 8, [au, td]),
}
batch_parts = [seeds["quotes"], seeds["trend"], seeds["push"]]
seeds["batch"] = (struct.pack("<HBB", 0x8FFE, 0, 0) + b"\0" * 12 + struct.pack("<H", len(batch_parts))
                  + b"".join(struct.pack("<H", len(p)) for p in batch_parts) + b"".join(batch_parts))
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)

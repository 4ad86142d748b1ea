#!/usr/bin/env python3
"""Writes the seed corpora of the alarm, linkage and block-statistics file targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    b = s.encode('gb18030')
    if len(b) < 255:
        return bytes([len(b)]) + b
    return b'\xff' + struct.pack('<H', len(b)) + b


def condition(name, kind=1, present=True, instruments=(('AU9999', 0x6101),), block=''):
    out = text(name) + text(block) + struct.pack('<Hii', 0xC04E, 5, 2) + text('Setting\\AlarmSound.wav')
    out += struct.pack('<i', len(instruments))
    for code, market in instruments:
        out += text(code) + struct.pack('<H', market)
    out += struct.pack('<ii', kind, 1 if present else 0)
    if present and kind == 1:
        out += text('创新高') + struct.pack('<ih', 2, 6) + text('') + bytes([0]) + text('-1') + text('')
    if present and kind == 0:
        out += text('组合')  # name; then the groups' count
        out += struct.pack('<H', 1) + text('下列条件同时成立') + struct.pack('<hhhi', 0, 5, 0, 0) + bytes([1])
        out += struct.pack('<H', 1) + text('MACD') + struct.pack('<ih', 1, 6) + text('DIF') + bytes([4]) + text('DEA') + text('')
    return out


def hit(code, values):
    out = struct.pack('<iH', 1030905, 0x6101) + text(code) + text('金叉\r\n') + struct.pack('<i', 0) + text('新高预警')
    out += struct.pack('<i', len(values)) + b''.join(struct.pack('<d', v) for v in values) + struct.pack('<H', 0)
    return out


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
    crashes = os.path.join(HERE, 'crashes', target)
    os.makedirs(crashes, exist_ok=True)
    open(os.path.join(crashes, '.keep'), 'a').close()


write('alarm_files', 'conditions_single', b'\x00' + struct.pack('<i', 2) + condition('新高预警') + condition('X' * 300, present=False))
write('alarm_files', 'conditions_combined', b'\x00' + struct.pack('<i', 1) + condition('组合预警', kind=0, block='自选股'))
write('alarm_files', 'conditions_huge_count', b'\x00' + struct.pack('<i', 0x7FFFFFFF))
write('alarm_files', 'hits', b'\x01' + struct.pack('<Hi', 3, 2) + hit('AU9999', [1.5, 2.0, 3.25]) + hit('AG9999', []))
write('alarm_files', 'hits_options_only', b'\x01' + struct.pack('<H', 2))
col = lambda i, n: struct.pack('<H', i) + text(n)
write('linkage_columns', 'three', struct.pack('<i', 3) + col(11223, 'A股代码') + col(11224, 'A股名称') + col(11265, 'A/B比价'))
write('linkage_columns', 'empty', struct.pack('<i', 0))
write('linkage_columns', 'huge_count', struct.pack('<i', 0x7FFFFFFF) + col(11223, 'A'))
write('block_columns', 'two', '[均价]\n;MA\n1-0\n[总量 成交]\n;VOL\n3-2\n'.encode('gb18030'))
write('block_columns', 'crlf_and_noise', b'\r\n[X]\r\n\r\n;F\r\n9-9\r\nnoise\n1-\n[\n'.replace(b'\r\n', b'\r\n'))

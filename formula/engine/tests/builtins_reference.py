#!/usr/bin/python3
"""Reference values of the moving-average, window-statistics and regression built-ins.

Written from the definitions with numpy, independently of the engine: it makes a price series
(a random walk with a few bars without value), and prints the series and, for each formula,
the value of every bar ("nan" where a bar has no value), one line per formula:

    <name> <v0> <v1> ...

A window that lacks a bar has no value; EMA, SMA and DMA skip bars without value.
"""
import sys

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

BARS = 400


def make_prices(seed):
    rng = np.random.default_rng(seed)
    prices = 1000.0 + np.cumsum(rng.normal(0.0, 3.0, BARS))
    prices[:3] = np.nan          # the series starts late
    prices[150] = np.nan         # and has gaps
    prices[260:262] = np.nan
    return np.round(prices, 3)


def windows(x, n):
    """Value of every bar's window of n bars (nan before the first full window)."""
    out = np.full((len(x), n), np.nan)
    out[n - 1:] = sliding_window_view(x, n)
    return out


def windowed(x, n, statistic):
    w = windows(x, n)
    result = np.full(len(x), np.nan)
    for i in range(n - 1, len(x)):
        if not np.isnan(w[i]).any():
            result[i] = statistic(w[i])
    return result


def recursive(x, step):
    """The running averages: seeded at the first bar with a value (not written)."""
    result = np.full(len(x), np.nan)
    y = None
    for i, v in enumerate(x):
        if np.isnan(v):
            continue
        if y is None:
            y = step(v, v)
            continue
        y = step(y, v)
        result[i] = y
    return result


def dma(x, a):
    result = np.full(len(x), np.nan)
    y = None
    for i, v in enumerate(x):
        if np.isnan(v):
            continue
        if y is None:
            y = v
        y = v * a + y * (1 - a)
        result[i] = y
    return result


def regression(x, n, want):
    result = np.full(len(x), np.nan)
    for i in range(n - 1, len(x)):
        bars = np.arange(i - n + 1, i + 1, dtype=float)
        y = x[i - n + 1:i + 1]
        if np.isnan(y).any():
            continue
        slope, intercept = np.polyfit(bars, y, 1)
        result[i] = slope if want == "slope" else slope * i + intercept
    return result


def extreme(x, n, function):
    """HHV/LLV: the window starts at bar 0 while it is short; bars without value are skipped."""
    result = np.full(len(x), np.nan)
    first = int(np.argmax(~np.isnan(x)))
    for i in range(first, len(x)):
        w = x[max(0, i - n + 1):i + 1]
        if not np.isnan(w).all():
            result[i] = function(w)
    return result


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 20240611
    c = make_prices(seed)
    lines = {
        "INPUT": c,
        "MA(C,5)": windowed(c, 5, np.mean),
        "MA(C,20)": windowed(c, 20, np.mean),
        "SUM(C,7)": windowed(c, 7, np.sum),
        "EMA(C,12)": recursive(c, lambda y, v: (y * 11 + 2 * v) / 13),
        "SMA(C,6,2)": recursive(c, lambda y, v: (v * 2 + y * 4) / 6),
        "DMA(C,0.3)": dma(c, 0.3),
        "STD(C,10)": windowed(c, 10, lambda w: np.std(w, ddof=1)),
        "STDP(C,10)": windowed(c, 10, lambda w: np.std(w, ddof=0)),
        "VAR(C,10)": windowed(c, 10, lambda w: np.var(w, ddof=1)),
        "VARP(C,10)": windowed(c, 10, lambda w: np.var(w, ddof=0)),
        "DEVSQ(C,8)": windowed(c, 8, lambda w: np.sum((w - np.mean(w)) ** 2)),
        "AVEDEV(C,8)": windowed(c, 8, lambda w: np.mean(np.abs(w - np.mean(w)))),
        "SLOPE(C,9)": regression(c, 9, "slope"),
        "FORCAST(C,9)": regression(c, 9, "forecast"),
        "HHV(C,6)": extreme(c, 6, np.nanmax),
        "LLV(C,6)": extreme(c, 6, np.nanmin),
    }
    for name, values in lines.items():
        print(name, " ".join(repr(float(v)) for v in values))


if __name__ == "__main__":
    main()

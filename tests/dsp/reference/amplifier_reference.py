#!/usr/bin/env python3
"""Independent reference numbers for the amplifier model's sound tests.

Written from the model's equations alone (no code shared with the C++ model), in plain Python
doubles. The tests in ../AmplifierSoundTest.cpp compare the C++ model with the numbers printed
here. Run: python3 amplifier_reference.py
"""
import cmath
import math

F = 12.0 / 0.84
S = math.sinh(F)
B = 19.242494990106778        # nominal headroom
D_ASYM = 0.01                 # nominal asymmetry
G = 1.15 * 0.02               # 1.15 * drive coefficient
DC_CORNER = 2.679376146328204
LP_CORNER = 105000.0


def solve(x, b=B, d=D_ASYM):
    """Newton solution of y + b * N(y / b) = x, six bounded steps, as the model defines it."""
    x = max(-64.0, min(64.0, x)) if math.isfinite(x) else 0.0
    lim = 1.5 * b
    y = max(-lim, min(lim, x))
    nxt = y
    for _ in range(6):
        dd = y / b
        e = F * dd
        q = 1.0 + dd * dd
        r = y + b * (G * (math.sinh(e) - e) / S - d * dd * dd / q) - x
        j = 1.0 + G * F * (math.cosh(e) - 1.0) / S - 2.0 * d * dd / (q * q)
        j = max(j, 0.25)
        nxt = max(-lim, min(lim, y - r / j))
        if nxt == y:
            break
        y = nxt
    return nxt if math.isfinite(nxt) else 0.0


class OnePole:
    def __init__(self, corner, fs, high_pass):
        w = math.pi * corner / fs
        self.a = (1.0 - w) / (1.0 + w)
        self.b = w / (1.0 + w)
        self.hp = high_pass
        self.x1 = 0.0
        self.y1 = 0.0

    def step(self, x):
        low = self.b * (x + self.x1) + self.a * self.y1
        self.x1, self.y1 = x, low
        return x - low if self.hp else low

    def response(self, f, fs):
        z1 = cmath.exp(-2j * math.pi * f / fs)
        low = self.b * (1 + z1) / (1 - self.a * z1)
        return abs(1 - low) if self.hp else abs(low)


def stage(fs):
    lp = OnePole(min(LP_CORNER, 0.45 * fs), fs, False)
    dc = OnePole(DC_CORNER, fs, True)
    return lambda x: dc.step(solve(lp.step(x)))


def harmonics(fs, frequency, amplitude, operating_level_dbfs, drive_db, settle_s=0.25, periods=100):
    """Levels of harmonics 1..5 (dBFS of the fundamental's peak; dBc for the others) of a sine
    through one neutral stage between the level gains."""
    rg = 10.0 ** (operating_level_dbfs / 20.0)
    dg = 10.0 ** (drive_db / 20.0)
    run = stage(fs)
    period = int(round(fs / frequency))
    settle = int(round(settle_s * fs))
    n = periods * period
    out = []
    for i in range(settle + n):
        x = amplitude * math.sin(2.0 * math.pi * frequency * i / fs)
        y = run(x * dg / rg) * rg / dg
        if i >= settle:
            out.append(y)
    levels = []
    for h in range(1, 6):
        acc = sum(v * cmath.exp(-2j * math.pi * h * frequency * (k + settle) / fs) for k, v in enumerate(out))
        levels.append(2.0 * abs(acc) / n)
    fundamental = levels[0]
    return [20 * math.log10(fundamental)] + [20 * math.log10(v / fundamental) for v in levels[1:]]


def main():
    fs = 192000.0
    operating = 10.0 ** (-18.0 / 20.0)
    print("sinh(f) =", repr(S))
    print("DC blocker response at its corner, 192 kHz: %.6f dB" % (20 * math.log10(OnePole(DC_CORNER, fs, True).response(DC_CORNER, fs))))
    print("DC blocker response at its corner, 48 kHz: %.6f dB" % (20 * math.log10(OnePole(DC_CORNER, 48000.0, True).response(DC_CORNER, 48000.0))))
    small = harmonics(fs, 1000.0, 0.001, -18.0, 0.0)
    print("small-signal gain at 1 kHz, 0 dB drive: %.6f dB" % (small[0] - 20 * math.log10(0.001)))
    filters = OnePole(0.45 * fs, fs, False).response(1000.0, fs) * OnePole(DC_CORNER, fs, True).response(1000.0, fs)
    print("  (the two filters alone: %.6f dB)" % (20 * math.log10(filters)))
    for drive in (0.0, 12.0):
        levels = harmonics(fs, 1000.0, operating, -18.0, drive)
        print("1 kHz at -18 dBFS, drive %+.0f dB: fundamental %.4f dBFS, H2..H5 dBc: %s"
              % (drive, levels[0], ", ".join("%.3f" % v for v in levels[1:])))
    for x in (0.5, 5.0, 19.0, 25.0, 40.0, 64.0, 100.0):
        print("solve(%g) = %.15g, solve(-%g) = %.15g" % (x, solve(x), x, solve(-x)))


if __name__ == "__main__":
    main()

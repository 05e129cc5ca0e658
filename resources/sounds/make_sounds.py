#!/usr/bin/env python3
"""Writes the program's own short wave files (16-bit mono PCM, 22050 Hz) into this folder.

Each cue gets a sound of its own character; the recordings are ours alone. Run it again after
changing a recipe: python3 make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
random.seed(7)


def tone(freq, secs, decay=4.0, amp=0.6, sweep_to=None, harmonics=(1.0,)):
    n = int(RATE * secs)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if sweep_to is None else freq + (sweep_to - freq) * (i / n)
        phase += 2 * math.pi * f / RATE
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics)) / sum(harmonics)
        env = math.exp(-decay * t) * min(1.0, i / 40.0)
        out.append(amp * env * s)
    return out


def noise(secs, decay=30.0, amp=0.5):
    n = int(RATE * secs)
    return [amp * math.exp(-decay * i / RATE) * random.uniform(-1, 1) for i in range(n)]


def silence(secs):
    return [0.0] * int(RATE * secs)


def wah(freq, secs):
    n = int(RATE * secs)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (freq * (1 - 0.15 * t / secs)) / RATE
        env = math.sin(math.pi * t / secs) ** 2
        out.append(0.5 * env * (math.sin(phase) + 0.4 * math.sin(3 * phase)) / 1.4)
    return out


SOUNDS = {
    "Click.Wav": noise(0.012, decay=400),
    "Tick.Wav": tone(3000, 0.02, decay=300, amp=0.5),
    "Update.Wav": tone(2200, 0.12, decay=35, harmonics=(1.0, 0.3)),
    "Clink.Wav": tone(2600, 0.15, decay=30, harmonics=(1.0, 0.5, 0.2)),
    "Ding.Wav": tone(880, 0.6, decay=6, harmonics=(1.0, 0.3)),
    "Whistle.Wav": tone(1200, 0.35, decay=2, amp=0.4, sweep_to=2200),
    "Gong.Wav": tone(110, 1.0, decay=3, harmonics=(1.0, 0.6, 0.4, 0.3)),
    "Ahem.Wav": tone(140, 0.12, decay=8, harmonics=(1.0, 0.8, 0.5)) + silence(0.05)
    + tone(180, 0.16, decay=8, harmonics=(1.0, 0.8, 0.5)),
    "Ahew.Wav": tone(160, 0.12, decay=8, harmonics=(1.0, 0.8, 0.5)) + silence(0.05)
    + tone(120, 0.16, decay=8, harmonics=(1.0, 0.8, 0.5)),
    "Cricket.Wav": sum((tone(4200, 0.03, decay=60, amp=0.4) + silence(0.03) for _ in range(3)), []),
    "Chimes.Wav": tone(1047, 0.25, decay=6) + tone(1319, 0.25, decay=6) + tone(1568, 0.4, decay=5),
    "Wah Wah.Wav": wah(330, 0.3) + wah(262, 0.45),
    "WahWah.Wav": wah(294, 0.25) + wah(220, 0.4),
    "Flush.Wav": noise(0.7, decay=4, amp=0.35),
    "Printing.Wav": sum((noise(0.02, decay=200) + silence(0.06) for _ in range(6)), []),
}


def write(name, samples):
    with wave.open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


for name, samples in SOUNDS.items():
    write(name, samples)

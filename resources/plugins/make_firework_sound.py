#!/usr/bin/env python3
"""Writes firework.wav: a short rising whistle, a bang and a tail of crackles (mono, 16-bit).

The clip is ours, synthesised here with a fixed seed so that running the script again gives the
same bytes: python3 make_firework_sound.py
"""
import math
import random
import struct
import wave

RATE = 22050
random.seed(14)


def whistle(seconds):
    out = []
    phase = 0.0
    count = int(seconds * RATE)
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * (900 + 1600 * t) / RATE
        out.append(0.25 * math.sin(phase) * min(1.0, t * 8) * (1 - t) ** 0.3)
    return out


def bang(seconds):
    out = []
    low = 0.0
    count = int(seconds * RATE)
    for i in range(count):
        t = i / RATE
        low += 0.08 * (random.uniform(-1, 1) - low)
        out.append(0.9 * low * 6 * math.exp(-t * 7))
    return out


def crackles(seconds, out_len_offset, signal):
    count = int(seconds * RATE)
    for _ in range(45):
        start = out_len_offset + random.randrange(count - 400)
        size = random.randrange(60, 300)
        level = random.uniform(0.15, 0.5)
        for j in range(size):
            signal[start + j] += level * random.uniform(-1, 1) * (1 - j / size)


signal = whistle(0.45)
burst_start = len(signal)
signal += bang(1.0)
crackles(0.9, burst_start + 1500, signal)

with wave.open("firework.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(b"".join(
        struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in signal))

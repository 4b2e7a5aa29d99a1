#!/usr/bin/env python3
"""Synthesises the instrument's default sample, an 808-style bass on C2.

A sine whose pitch falls fast from two octaves up onto C2 (65.41 Hz), a short click at the
start, gentle tanh saturation and an exponential decay of about 2.5 s; 44.1 kHz, 24-bit mono.
The output is deterministic, so running it again reproduces the committed file.

    python3 tools/make808/make808.py [output.wav]
"""

import math
import random
import struct
import sys
import wave
from pathlib import Path

SAMPLE_RATE = 44100
DURATION = 2.8            # seconds
ROOT = 65.40639132514966  # C2
DROP_OCTAVES = 2.0        # the pitch starts this far above the root
DROP_TIME = 0.035         # time constant of the pitch fall, seconds
DECAY_TIME = 0.42         # time constant of the level decay (-60 dB after ~2.9 s)
ATTACK = 0.0015           # seconds
CLICK_LEVEL = 0.35
CLICK_TIME = 0.0018       # time constant of the click, seconds
DRIVE = 1.8               # saturation drive
PEAK = 10 ** (-1.0 / 20)  # normalised to -1 dBFS
END_FADE = 0.05           # seconds of fade at the end

DEFAULT_OUTPUT = (Path(__file__).resolve().parents[2] / "resources" / "factory" / "Samples" / "Factory"
                  / "808s - Long" / "Vornalis - 808 Halves (C).wav")


def synthesise():
    rng = random.Random(808)
    count = int(SAMPLE_RATE * DURATION)
    drop = 2.0 ** DROP_OCTAVES - 1.0
    phase = 0.0
    samples = []

    for i in range(count):
        t = i / SAMPLE_RATE
        frequency = ROOT * (1.0 + drop * math.exp(-t / DROP_TIME))
        phase += 2.0 * math.pi * frequency / SAMPLE_RATE

        level = math.exp(-t / DECAY_TIME) * min(1.0, t / ATTACK)
        body = math.sin(phase) * level

        click_envelope = math.exp(-t / CLICK_TIME)
        click = CLICK_LEVEL * click_envelope * (0.6 * math.sin(2.0 * math.pi * 3200.0 * t)
                                                + 0.4 * (rng.random() * 2.0 - 1.0))

        value = math.tanh(DRIVE * (body + click)) / math.tanh(DRIVE)

        remaining = (count - 1 - i) / SAMPLE_RATE
        if remaining < END_FADE:
            value *= remaining / END_FADE

        samples.append(value)

    scale = PEAK / max(abs(v) for v in samples)
    return [v * scale for v in samples]


def write_wav(path, samples):
    full_scale = (1 << 23) - 1
    frames = bytearray()
    for value in samples:
        frames += struct.pack("<i", int(round(max(-1.0, min(1.0, value)) * full_scale)))[:3]

    path.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(3)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(bytes(frames))


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    write_wav(output, synthesise())
    print(output)


if __name__ == "__main__":
    main()

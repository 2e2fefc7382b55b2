#!/usr/bin/env python3
"""Compares two WAV files sample by sample: compare-wav.py A.wav B.wav [TOLERANCE]

Reads 16/24/32-bit PCM and 32-bit float WAV, prints the largest absolute difference
(full scale 1.0) and where it is, and exits 1 when the files differ in rate, channels,
length or by more than TOLERANCE (default 1e-6)."""
import struct
import sys


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"compare-wav: {path} is not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            code, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if code == 0xFFFE:  # extensible: the real format code leads the sub-format
                code = struct.unpack_from("<H", body, 24)[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"compare-wav: {path} lacks a fmt or data chunk")
    code, channels, rate, bits = fmt
    if code == 3 and bits == 32:
        values = [v[0] for v in struct.iter_unpack("<f", samples)]
    elif code == 1 and bits in (16, 24, 32):
        width, scale = bits // 8, float(1 << (bits - 1))
        values = [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                  for i in range(0, len(samples) - width + 1, width)]
    else:
        sys.exit(f"compare-wav: {path}: unsupported format {code} with {bits} bits")
    return rate, channels, values


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    tolerance = float(sys.argv[3]) if len(sys.argv) == 4 else 1e-6
    rate_a, channels_a, a = read_wav(sys.argv[1])
    rate_b, channels_b, b = read_wav(sys.argv[2])
    if (rate_a, channels_a, len(a)) != (rate_b, channels_b, len(b)):
        print(f"differ: {rate_a} Hz x {channels_a} x {len(a)} against {rate_b} Hz x {channels_b} x {len(b)}")
        return 1
    worst, at = 0.0, 0
    for i, (x, y) in enumerate(zip(a, b)):
        if abs(x - y) > worst:
            worst, at = abs(x - y), i
    peak = max((abs(x) for x in a), default=0.0)
    print(f"{len(a) // channels_a} frames x {channels_a} at {rate_a} Hz; largest difference {worst:.3g}"
          f" (frame {at // channels_a}, channel {at % channels_a}); peak {peak:.3g}; tolerance {tolerance:g}")
    return 0 if worst <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main())

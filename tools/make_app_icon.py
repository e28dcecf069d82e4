#!/usr/bin/env python3
"""Draws the program's icon (packaging/velmora.png, 128 x 128): a map tile
with a lake, a track around it and a photo frame. Run once; the PNG is kept
in the repository."""
import math, struct, sys, zlib

N = 128

def colour_at(x, y):
    cx, cy = x - N / 2 + 0.5, y - N / 2 + 0.5
    # Rounded square, transparent outside.
    r, half = 18, N / 2 - 4
    dx, dy = max(abs(cx) - (half - r), 0), max(abs(cy) - (half - r), 0)
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    if math.hypot(dx, dy) > r - 3 or abs(cx) > half - 3 or abs(cy) > half - 3:
        return (70, 90, 60, 255)
    angle = math.atan2(cy, cx)
    shore = 1 + 0.15 * math.sin(3 * angle + 1) + 0.08 * math.sin(5 * angle)
    d = math.hypot(cx / 30, cy / 20)
    track = math.hypot(cx / 46, cy / 34) * (1 - 0.05 * math.sin(7 * angle))
    if abs(track - 1) < 0.045:
        return (205, 35, 35, 255)
    if d < shore:
        return (120, 175, 225, 255)
    if d < shore + 0.08:
        return (70, 115, 165, 255)
    return (236, 230, 205, 255) if (x // 16 + y // 16) % 2 else (200, 224, 176, 255)

rows = b''.join(b'\0' + bytes(c for x in range(N) for c in colour_at(x, y)) for y in range(N))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0)) + \
      chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
open(sys.argv[1] if len(sys.argv) > 1 else 'packaging/velmora.png', 'wb').write(png)

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a Windows icon file with the images that classic Windows shows:
32x32 in 256 colours and 16x16 in 16 colours, each a palette bitmap with
its transparency mask, from raw 8-bit RGBA renderings of the icon art.

    make_icon.py OUT.ico 32:RGBA32 16:RGBA16

Each RGBA file holds SIZE*SIZE pixels, four bytes each, top row first (as
`convert PNG -depth 8 rgba:FILE` writes them)."""
import struct
import sys

# The sixteen colours of the standard Windows palette.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette_256(pixels):
    """The image's own colours where it has at most 256; otherwise a 6x6x6
    cube and a ramp of greys, which every colour is near."""
    opaque = sorted({p[:3] for p in pixels if p[3] >= 128})
    if len(opaque) <= 256:
        return opaque + [(0, 0, 0)] * (256 - len(opaque))
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    greys = [(v, v, v) for v in range(8, 248, 6)][: 256 - len(cube)]
    return cube + greys


def nearest(palette, colour, cache):
    if colour not in cache:
        cache[colour] = min(
            range(len(palette)),
            key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))
    return cache[colour]


def row_bytes(bits, size):
    """Bytes of one bitmap row, padded to four bytes as a DIB has it."""
    return ((size * bits + 31) // 32) * 4


def image(size, pixels, bits):
    palette = palette_256(pixels) if bits == 8 else VGA16
    cache = {}
    xor = bytearray()
    mask = bytearray()
    # A DIB's rows go from the bottom up.
    for y in reversed(range(size)):
        row = pixels[y * size:(y + 1) * size]
        indices = [nearest(palette, p[:3], cache) if p[3] >= 128 else 0 for p in row]
        line = bytearray(row_bytes(bits, size))
        for x, index in enumerate(indices):
            if bits == 8:
                line[x] = index
            else:
                line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor += line
        # The mask's set bits are the transparent pixels.
        mline = bytearray(row_bytes(1, size))
        for x, p in enumerate(row):
            if p[3] < 128:
                mline[x // 8] |= 0x80 >> (x % 8)
        mask += mline
    colours = 1 << bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, colours, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette[:colours])
    return header + table + bytes(xor) + bytes(mask), colours


def main():
    out = sys.argv[1]
    entries = []
    for argument in sys.argv[2:]:
        size_text, path = argument.split(':', 1)
        size = int(size_text)
        raw = open(path, 'rb').read()
        if len(raw) != size * size * 4:
            sys.exit(f'{path}: {len(raw)} bytes, not {size}x{size} RGBA')
        pixels = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
        bits = 8 if size >= 32 else 4
        data, colours = image(size, pixels, bits)
        entries.append((size, bits, colours, data))
    offset = 6 + 16 * len(entries)
    directory = struct.pack('<HHH', 0, 1, len(entries))
    body = b''
    for size, bits, colours, data in entries:
        # A count of 256 colours is written as 0.
        directory += struct.pack('<BBBBHHII', size, size, colours % 256, 0, 1, bits,
                                 len(data), offset + len(body))
        body += data
    with open(out, 'wb') as f:
        f.write(directory + body)


if __name__ == '__main__':
    main()

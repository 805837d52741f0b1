#!/usr/bin/env python3
"""Draws the application icon (app/memstatus.ico): a small LED gauge, green
bars on black, at 32x32 and 16x16. Run by hand when the drawing changes; the
icon itself is committed.

The drawing has four opaque colours, so each image is stored with 4 bits per
pixel and a palette: a fifth of the bytes of a 32-bit image, and the same
pixels on screen."""
import struct
import sys


def draw(size):
    # Colours as (B, G, R, A).
    black = (0, 0, 0, 255)
    frame = (128, 128, 128, 255)
    lit = (0, 255, 0, 255)
    unlit = (0, 128, 0, 255)
    pixels = [[black] * size for _ in range(size)]
    for i in range(size):
        pixels[0][i] = pixels[size - 1][i] = pixels[i][0] = pixels[i][size - 1] = frame
    segments = 5 if size <= 16 else 8
    step = (size - 4) // segments
    cut = size // 2
    for k in range(segments):
        y = 2 + k * step + step // 2
        colour = lit if k >= segments // 2 else unlit
        for x in range(3, size - 3):
            if x in (cut - 1, cut):
                continue
            pixels[y][x] = colour
            if size > 16:
                pixels[y + 1][x] = colour
    return pixels


BITS = 4
PALETTE_SIZE = 1 << BITS


def row_bytes(size, bits):
    # Bitmap rows are padded to whole 32-bit words.
    return ((size * bits + 31) // 32) * 4


def image(size):
    pixels = draw(size)
    colours = sorted({p for row in pixels for p in row})
    assert len(colours) <= PALETTE_SIZE and all(p[3] == 255 for p in colours)
    index = {p: i for i, p in enumerate(colours)}
    palette = b''.join(bytes(p[:3]) + b'\0' for p in colours)
    palette += bytes(4 * (PALETTE_SIZE - len(colours)))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, BITS, 0, 0, 0, 0, 0, 0)
    xor = b''
    for row in reversed(pixels):
        line = bytearray(row_bytes(size, BITS))
        for x, p in enumerate(row):
            line[x // 2] |= index[p] << (4 if x % 2 == 0 else 0)
        xor += bytes(line)
    # Every pixel is opaque: the AND mask is all zero.
    and_mask = bytes(row_bytes(size, 1) * size)
    return header + palette + xor + and_mask


def main(path):
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, PALETTE_SIZE, 0, 1, BITS, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'app/memstatus.ico')

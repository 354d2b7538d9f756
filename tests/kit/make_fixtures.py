#!/usr/bin/python3
"""Writes the kit tests' fixture pictures and the resource list of their data library.

    make_fixtures.py OUTPUT_DIR

split.png  8x4 RGBA, left half red, right half blue (resource PNG 100001)
small.png  10x10 RGB, grey (resource PNG 100002: too small for a 4x4 grid of 3x3 cells)
green.tga  4x4 24-bit TGA, green with a black top-left pixel (resource TGA 132995)
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel, alpha):
    channels = 4 if alpha else 3
    raw = b""
    for y in range(height):
        raw += b"\x00" + b"".join(bytes(pixel(x, y)[:channels]) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tga(path, width, height, pixel):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    body = b"".join(bytes((b, g, r)) for y in range(height) for x in range(width) for (r, g, b, _) in [pixel(x, y)])
    with open(path, "wb") as f:
        f.write(header + body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "split.png"), 8, 4, lambda x, y: (255, 0, 0, 255) if x < 4 else (0, 0, 255, 255), True)
    png(os.path.join(out, "small.png"), 10, 10, lambda x, y: (128, 128, 128, 255), False)
    tga(os.path.join(out, "green.tga"), 4, 4, lambda x, y: (0, 0, 0, 255) if x == 0 and y == 0 else (0, 255, 0, 255))
    with open(os.path.join(out, "resources.txt"), "w") as f:
        f.write("PNG 100001 split.png\nPNG 100002 small.png\nTGA 132995 green.tga\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Writes the kit tests' fixture pictures and the resource list of their data library.

    make_fixtures.py OUTPUT_DIR

split.png  8x4 RGBA, left half red, right half blue (resource PNG 100001)
small.png  10x10 RGB, grey (resource PNG 100002: too small for a 4x4 grid of 3x3 cells)
green.tga  4x4 24-bit TGA, green with a black top-left pixel (resource TGA 132995)
bitmap-{mono,gray2,gray4,gray8,bgra}.ttf
           fonts whose letter "A" has an embedded 10x12 bitmap at 16 pixels of 1, 2, 4
           and 8 bits a pixel, and a colour one (PNG in CBDT): a ramp from no ink in
           the left column to full ink in the right one (families KitBitmapMono, ...)
"""
import os
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable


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


BITMAP_PPEM = 16
BITMAP_W, BITMAP_H = 10, 12


def level(x, y, depth):
    """The ramp: column x carries x/(BITMAP_W-1) of the top level of the depth."""
    top = (1 << depth) - 1 if depth < 32 else 255
    return round(x * top / (BITMAP_W - 1))


def packed_rows(depth):
    """Rows of the ramp packed at depth bits a pixel, each row padded to a byte."""
    out = b""
    for y in range(BITMAP_H):
        bits = 0
        nbits = 0
        row = bytearray()
        for x in range(BITMAP_W):
            bits = (bits << depth) | level(x, y, depth)
            nbits += depth
            while nbits >= 8:
                nbits -= 8
                row.append((bits >> nbits) & 0xFF)
        if nbits:
            row.append((bits << (8 - nbits)) & 0xFF)
        out += bytes(row)
    return out


def ramp_png():
    """The ramp as a black RGBA PNG whose alpha carries the levels (FreeType turns a colour strike
    into coverage by darkness times alpha)."""
    raw = b""
    for y in range(BITMAP_H):
        raw += b"\x00" + b"".join(bytes((0, 0, 0, level(x, y, 8))) for x in range(BITMAP_W))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", BITMAP_W, BITMAP_H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def small_metrics():
    """height, width, bearingX, bearingY, advance"""
    return struct.pack(">BBbbB", BITMAP_H, BITMAP_W, 1, BITMAP_H - 2, BITMAP_W + 2)


def line_metrics():
    return struct.pack(">bbBbbbbbbbbb", 13, -3, BITMAP_W + 2, 1, 0, 0, 0, 0, 0, 0, 0, 0)


def bitmap_tables(depth):
    """The location and data tables (EBLC and EBDT, or CBLC and CBDT for colour) of one strike."""
    colour = depth == 32
    version = 0x00030000 if colour else 0x00020000
    if colour:
        png = ramp_png()
        image = small_metrics() + struct.pack(">I", len(png)) + png
        image_format = 17
    else:
        image = small_metrics() + packed_rows(depth)
        image_format = 1
    ebdt = struct.pack(">I", version) + image
    image_offset = 4
    # EBLC: header, one BitmapSize, one IndexSubTableArray entry, one format-1 subtable.
    sub = struct.pack(">HHI", 1, image_format, image_offset) + struct.pack(">II", 0, len(image))
    array = struct.pack(">HHI", 1, 1, 8)
    size_record_len = 48
    array_offset = 8 + size_record_len
    size = (struct.pack(">IIII", array_offset, len(array) + len(sub), 1, 0) + line_metrics() + line_metrics() +
            struct.pack(">HHBBBb", 1, 1, BITMAP_PPEM, BITMAP_PPEM, depth, 1))
    assert len(size) == size_record_len
    eblc = struct.pack(">II", version, 1) + size + array + sub
    return (("CBLC", "CBDT") if colour else ("EBLC", "EBDT")), eblc, ebdt


def bitmap_font(path, family, depth):
    """An outline square for "A" and one strike of embedded bitmaps; fixed time stamps."""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({ord("A"): "A"})
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((100, 700)); pen.lineTo((600, 700)); pen.lineTo((600, 0)); pen.closePath()
    square = pen.glyph()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": square})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (700, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    (loc_tag, data_tag), eblc, ebdt = bitmap_tables(depth)
    for tag, data in ((loc_tag, eblc), (data_tag, ebdt)):
        t = DefaultTable(tag)
        t.data = data
        fb.font[tag] = t
    fb.font.recalcTimestamp = False
    fb.font["head"].created = fb.font["head"].modified = 0
    fb.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "split.png"), 8, 4, lambda x, y: (255, 0, 0, 255) if x < 4 else (0, 0, 255, 255), True)
    png(os.path.join(out, "small.png"), 10, 10, lambda x, y: (128, 128, 128, 255), False)
    tga(os.path.join(out, "green.tga"), 4, 4, lambda x, y: (0, 0, 0, 255) if x == 0 and y == 0 else (0, 255, 0, 255))
    for depth, name in ((1, "mono"), (2, "gray2"), (4, "gray4"), (8, "gray8"), (32, "bgra")):
        bitmap_font(os.path.join(out, "bitmap-%s.ttf" % name), "KitBitmap" + name.capitalize(), depth)
    with open(os.path.join(out, "resources.txt"), "w") as f:
        f.write("PNG 100001 split.png\nPNG 100002 small.png\nTGA 132995 green.tga\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Writes the image tests' fixture pictures and the resource list of their data library.

    make_fixtures.py OUTPUT_DIR

sheet2.png   40000 x 4: a text sheet of two pieces (PNG 21000); line n is
             coloured (n, 255 - n, 128)
sheet5.png   130000 x 2: wider than four pieces (PNG 21001)
empty.png    no bytes at all (PNG 21002): counts as missing
blue.tga     4 x 4 blue (TGA 132995, stored as 1923)
broken.x     a tile model cut short in its vertices (X 33100)
escaping.x   a tile model whose texture name leaves the folder (X 33101)
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel_row):
    raw = b"".join(b"\x00" + pixel_row(y) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def sheet_row(width):
    row = bytearray()
    for x in range(width):
        line = (x // 345) % 256
        row += bytes((line, 255 - line, 128))
    return bytes(row)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    row2 = sheet_row(40000)
    png(os.path.join(out, "sheet2.png"), 40000, 4, lambda y: row2)
    row5 = sheet_row(130000)
    png(os.path.join(out, "sheet5.png"), 130000, 2, lambda y: row5)
    open(os.path.join(out, "empty.png"), "wb").close()
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 4, 4, 24, 0x20)
    with open(os.path.join(out, "blue.tga"), "wb") as f:
        f.write(header + bytes((255, 0, 0)) * 16)
    with open(os.path.join(out, "broken.x"), "w") as f:
        f.write("xof 0302txt 0032\nMesh{4;0;0;0;,1;0;x")
    with open(os.path.join(out, "escaping.x"), "w") as f:
        f.write("xof 0302txt 0032\nMesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;"
                "MeshMaterialList{1;1;0;;Material{1;1;1;1;;0;0;0;0;;0;0;0;;TextureFilename{\"../../secret.tga\";}}}"
                "MeshTextureCoords{3;0;0;,1;0;,0;1;;}}\n")
    with open(os.path.join(out, "resources.txt"), "w") as f:
        f.write("PNG 21000 sheet2.png\nPNG 21001 sheet5.png\nPNG 21002 empty.png\nTGA 132995 blue.tga\n"
                "X 33100 broken.x\nX 33101 escaping.x\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

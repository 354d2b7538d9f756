#!/usr/bin/python3
"""Copies a TrueType/OpenType font under another family name.

The game asks for its two faces by family name; we ship free fonts whose
families are renamed to those faces. Every family, full, PostScript and
unique name record (all platforms and languages) takes the new name, so the
face answers to that name alone.

    rename_font.py --input ipag.ttf --output alead.data --family azuki_font
"""
import argparse
import sys

from fontTools.ttLib import TTFont

FAMILY, SUBFAMILY, UNIQUE, FULL, POSTSCRIPT, TYPO_FAMILY, TYPO_SUBFAMILY = 1, 2, 3, 4, 6, 16, 17


def rename(source, target, family):
    font = TTFont(source, lazy=False)
    names = font["name"]
    postscript = "".join(ch for ch in family if ch.isalnum() or ch in "-_") or "Font"
    for record in list(names.names):
        if record.nameID in (FAMILY, TYPO_FAMILY, FULL, UNIQUE):
            record.string = family
        elif record.nameID == POSTSCRIPT:
            record.string = postscript
        elif record.nameID in (SUBFAMILY, TYPO_SUBFAMILY):
            record.string = "Regular"
    # Fonts whose name table lacks a family record still get one.
    if not names.getName(FAMILY, 3, 1, 0x409):
        names.setName(family, FAMILY, 3, 1, 0x409)
    font.save(target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--family", required=True)
    args = parser.parse_args()
    try:
        rename(args.input, args.output, args.family)
    except Exception as error:  # a clear message instead of a trace for a bad font
        print(f"rename_font.py: {args.input}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Every non-ASCII narrow string literal in our C++ sources must be a CP932
literal ("..."_sj): a plain one would reach the game as UTF-8 bytes."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
folders = ["errorlog", "platform", "game", "tools", "tests"]
# A string literal with its prefix and suffix; raw strings are rare and ASCII here.
literal = re.compile(r'(u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"([A-Za-z_][A-Za-z0-9_]*)?')
comment = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
bad = []
for folder in folders:
    for path in (root / folder).rglob("*"):
        if path.suffix not in (".cpp", ".h", ".hpp", ".inc") or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        # Drop comments, keeping line numbers.
        text = comment.sub(lambda m: "\n" * m.group(0).count("\n"), text)
        for m in literal.finditer(text):
            prefix, body, suffix = m.groups()
            if prefix or suffix == "_sj" or all(ord(c) < 128 for c in body):
                continue
            line = text.count("\n", 0, m.start()) + 1
            bad.append(f"{path.relative_to(root)}:{line}: {m.group(0)[:60]}")
for b in bad:
    print(b)
sys.exit(1 if bad else 0)

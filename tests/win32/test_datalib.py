#!/usr/bin/python3
"""The data-library packer: what it refuses, and a library it builds.

    test_datalib.py TOOL WINDRES LD CPP SCRATCH
"""
import os
import shutil
import subprocess
import sys
import unittest

TOOL, WINDRES, LD, CPP, SCRATCH = sys.argv[1:6]
sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(0, os.path.dirname(TOOL))
import datalib  # noqa: E402  (its reader checks what was built)


class Packer(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        for name, data in {"a.txt": b"alpha", "b.txt": b"beta", "empty.txt": b""}.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)

    def pack(self, *lists):
        paths = []
        for i, text in enumerate(lists):
            path = os.path.join(self.dir, f"list{i}.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            paths.append(path)
        command = [sys.executable, TOOL, "--output", os.path.join(self.dir, "out", "lib.dll"),
                   "--work", os.path.join(self.dir, "work"), "--windres", WINDRES, "--ld", LD, "--cpp", CPP,
                   "--depfile", os.path.join(self.dir, "lib.d")]
        for p in paths:
            command += ["--list", p]
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_refusals(self):
        cases = [
            ("two ids that meet after the reduction", ["PNG 70001 a.txt\nPNG 4465 b.txt\n"], "both are stored as id 4465"),
            ("a collision across two lists", ["TEXT 5 a.txt\n", "TEXT 65541 b.txt\n"], "both are stored as id 5"),
            ("low 16 bits zero", ["TEXT 65536 a.txt\n"], "could never be looked up"),
            ("word of the resource compiler", ["ICON 1 a.txt\n"], "word of the resource compiler"),
            ("type with a blank", ["TEXT\n"], "expected \"TYPE ID PATH\""),
            ("bad type name", ["P-NG 1 a.txt\n"], "not a resource type name"),
            ("negative id", ["TEXT -1 a.txt\n"], "not an id"),
            ("id beyond 32 bits", ["TEXT 4294967296 a.txt\n"], "not an id"),
            ("missing file", ["TEXT 1 nothing.txt\n"], "no such file"),
            ("quote in a path", ['TEXT 1 a".txt\n'], "holds a quote"),
            ("nothing to pack", ["# only a comment\n"], "no resources"),
        ]
        for what, lists, message in cases:
            with self.subTest(what):
                result = self.pack(*lists)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertIn("list0.txt", result.stderr) if "nothing" not in what else None
                self.assertFalse(os.path.exists(os.path.join(self.dir, "out", "lib.dll")))

    def test_builds_reduced_ids_from_lists(self):
        result = self.pack("# comment\n\nTEXT 999998 a.txt\npng 70001 b.txt\n",
                           f"TGA 3 {self.dir}/empty.txt\nTEXT 999998 a.txt\n")  # an exact repeat is one resource
        self.assertEqual(result.returncode, 0, result.stderr)
        built = datalib.read_resources(os.path.join(self.dir, "out", "lib.dll"))
        self.assertEqual(built, {("TEXT", 16958): 5, ("PNG", 4465): 4, ("TGA", 3): 0})
        with open(os.path.join(self.dir, "lib.d"), encoding="utf-8") as f:
            depfile = f.read()
        for name in ("list0.txt", "list1.txt", "a.txt", "b.txt", "empty.txt"):
            self.assertIn(os.path.join(self.dir, name), depfile)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

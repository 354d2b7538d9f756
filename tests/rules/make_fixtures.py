#!/usr/bin/python3
"""Writes the level-data texts of the unit tests' fixture library and its resource list.

    make_fixtures.py OUTPUT_DIR

Each text is CP932, scrambled with the unit data's key byte (0x7F, the game's
kUnitDataKey) as the content build stores level data, under TEXT ids that the
content does not use:

61001  growth line, a level-1 row of 15 fields, "*END", then a level-5 row
61002  rows for levels 1, 2, 12 and 20 in ascending order
61003  the level-20 row before the level-2 row
61004  a short growth line, and a level-1 row with odd fields: a negative
       statistic, a number beyond the int range, text, an empty field, a
       blank and a sign before numbers, an unknown rank, missing fields
61005  CR LF line ends, and a defeat line
61006  no bytes at all
61007  a growth line on each side of the level-1 row
61008  a growth line and no row of any level
61009  a growth line, a level-1 row of 5 in every statistic and 20 HP, then a
       level-2 row (the first row is the base row of a level-up's catch-up)
"""
import os
import sys

KEY = 0x7F

TEXTS = {
    61001: "成長率,10,20,30,40,50,60,70,80\n"
           "1,20,1,2,3,4,5,6,7,E,F,F,F,F,F\n"
           "*END\n"
           "5,50,11,12,13,14,15,16,17,A,A,A,A,A,A\n",
    61002: "成長率,1,1,1,1,1,1,1,1\n"
           "1,11,1,1,1,1,1,1,1,E,F,F,F,F,F\n"
           "2,12,2,2,2,2,2,2,2,D,F,F,F,F,F\n"
           "12,22,12,12,12,12,12,12,12,C,F,F,F,F,F,lv12\n"
           "20,30,20,20,20,20,20,20,20,A,F,F,F,F,F,lv20\n"
           "*END\n",
    61003: "成長率,1,1,1,1,1,1,1,1\n"
           "20,30,20,20,20,20,20,20,20,A,F,F,F,F,F\n"
           "2,12,2,2,2,2,2,2,2,D,F,F,F,F,F\n"
           "*END\n",
    61004: "成長率,5,6\n"
           "\n"
           "1,40,-5,99999999999,abc,, 7,+8,9,A,B,X\n"
           "*END\n",
    61005: "成長率,1,2,3,4,5,6,7,8\r\n"
           "1,20,1,2,3,4,5,6,7,F,F,F,F,F,A,さらば\r\n"
           "*END\r\n",
    61006: "",
    61007: "成長率,1,1,1,1,1,1,1,1\n"
           "1,20,1,2,3,4,5,6,7,E,F,F,F,F,F\n"
           "成長率,9,9,9,9,9,9,9,9\n"
           "*END\n",
    61008: "成長率,1,2,3,4,5,6,7,8\n"
           "*END\n",
    61009: "成長率,50,50,50,50,50,50,50,50\n"
           "1,20,5,5,5,5,5,5,5,E,F,F,F,F,F\n"
           "2,21,6,6,6,6,6,6,6,E,F,F,F,F,F\n"
           "*END\n",
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    for text_id, text in TEXTS.items():
        data = bytes(b ^ KEY for b in text.encode("cp932"))
        assert 0 not in data
        path = os.path.join(out, "%d.txt" % text_id)
        with open(path, "wb") as f:
            f.write(data)
        lines.append("TEXT %d %s" % (text_id, path))
    with open(os.path.join(out, "resources.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

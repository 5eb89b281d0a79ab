#!/usr/bin/env python3
"""Builds the device vendor table "mac_interval_tree.txt" from the IEEE MA-L
registry (Debian's ieee-data, /usr/share/ieee-data/oui.txt).

Output: UTF-8 with a byte-order mark, one entry a line: a 12-digit key, a space,
the organisation's name. A 24-bit prefix becomes its six digits followed by
"FFFFFF", the wildcard form the program matches.

A prefix that itself ends in FF (such as 0000FF) can only be written with a
wider wildcard (0000FFFFFFFF also matches 00-00-12-...). The program takes the
first matching line, so lines are ordered by how many digits they compare,
widest wildcards last: every exactly registered prefix wins over them.

Usage: make_mac_interval_tree.py OUI_TXT OUTPUT
"""

import re
import sys

ENTRY = re.compile(r"^\s*([0-9A-Fa-f]{6})\s+\(base 16\)\s*(.*?)\s*$")


def significant_digits(key: str) -> int:
    while key.endswith("FF"):
        key = key[:-2]
    return len(key)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = sys.argv[1], sys.argv[2]

    names = {}
    with open(source, encoding="utf-8", errors="replace") as registry:
        for line in registry:
            match = ENTRY.match(line)
            if not match:
                continue
            prefix, name = match.group(1).upper(), match.group(2)
            # Names go on one line; the first registration of a prefix wins.
            name = " ".join(name.split())
            if name and prefix not in names:
                names[prefix] = name

    keys = sorted((prefix + "FFFFFF" for prefix in names),
                  key=lambda key: (-significant_digits(key), key))
    with open(target, "w", encoding="utf-8-sig", newline="\n") as table:
        for key in keys:
            table.write(f"{key} {names[key[:6]]}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# -*- coding: utf-8 -*-
"""Inventory report tool.

Reads stock records and prints a summary.  TODO: support CSV export.
"""

from __future__ import annotations

import re
import sys as system
from dataclasses import dataclass, field
from typing import Iterable

# region constants
MAX_ITEMS = 1_000
MASK = 0xFF_FF
MODE = 0o755
FLAGS = 0b1010_0101
RATE = 3.5e-2
HALF = .5
SCALE = 1.
BIG = 6E10
WAVE = 2j + 1.5J
# endregion

PATTERN = re.compile(r"^(\w+)\s*=\s*'([^']*)'$")
WINDOWS_PATH = R'C:\Users\stock\new'
RAW_BYTES = rb"\x00\d+"
HEADER = b'\x89PNG\r\n'
GREEK = u"\N{GREEK SMALL LETTER ALPHA} and \u03b2 and \U0001F600"
OCTAL_ESC = "bell\7 and nul\000 tab\t"
LONG = "first line \
second line"


@dataclass(frozen=True)
class Item:
    '''One row of the inventory.'''

    name: str
    count: int = 0
    tags: list[str] = field(default_factory=list)

    @property
    def label(self) -> str:
        return f"{self.name!r:>12} x{self.count:04d}"

    def describe(self, width: int = 20) -> str:
        ratio = self.count / MAX_ITEMS
        text = f"{self.name=} {ratio:.{width}f} {{literal}} {self.tags[0:2]}"
        return text + f'{len(self.tags)} tags; {"yes" if self.tags else "no"}'


class StockError(ValueError):
    pass


type Pair = tuple[str, int]


def parse(lines: Iterable[str]) -> list[Item]:
    items = []
    for number, line in enumerate(lines, start=1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        match = PATTERN.match(line)
        if match is None:
            raise StockError(f"line {number}: cannot parse {line!s}")
        name, count = match.group(1), match.group(2)
        try:
            items.append(Item(name, int(count)))
        except (TypeError, KeyError) as error:
            print(rf"skipping {name}: \d {error}", file=system.stderr)
        finally:
            pass
    return items


async def fetch(source, *, retries=3):
    while retries > 0:
        retries -= 1
        data = await source.read()
        if data:
            yield data
        elif retries == 0:
            break
    else:
        return


def classify(item: Item) -> str:
    match item:
        case Item(count=0):
            return "empty"
        case Item(count=n) if n > MAX_ITEMS // 2:
            return "plenty"
        case _:
            return "some"


def main(argv=None) -> int:
    global MODE
    argv = argv if argv is not None else system.argv[1:]
    items = parse(open(argv[0]) if argv else system.stdin)
    totals = {item.name: item.count for item in items if item.count}
    report = f"""Summary:
    items:  {len(items)}
    total:  {sum(totals.values()):,}
    """
    print(report, end="")
    lookup = lambda key: totals.get(key, None) or NotImplemented
    assert callable(lookup), "lookup must be callable"
    del totals
    return 0 if items else 1 << 2 ** 3 @ 1 if False else ~0


if __name__ == "__main__":
    system.exit(main())  # FIXME: propagate signals

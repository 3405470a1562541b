#!/usr/bin/env python3
"""Reads a comma-delimited export with Python's csv module and compares its rows with the
expected rows given as a JSON list of lists on standard input. Exit 0 when they agree."""
import csv
import json
import sys


def main():
    expected = json.load(sys.stdin)
    try:
        with open(sys.argv[1], newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, strict=True))
    except (csv.Error, UnicodeDecodeError) as e:
        print(f"unreadable: {e}")
        return 1
    if rows == expected:
        return 0
    print(f"{len(rows)} rows read, {len(expected)} expected")
    for n, (got, want) in enumerate(zip(rows, expected), start=1):
        if got != want:
            print(f"row {n}: read {got!r}, expected {want!r}")
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Python peer of the chart split: csv.reader with ';' over the same file, every row kept.

Prints the best of several runs in milliseconds.
"""
import csv
import sys
import time


def split(path):
    with open(path, encoding="utf-8-sig", newline="") as chart:
        return list(csv.reader(chart, delimiter=";"))


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = min(timed(path) for _ in range(runs))
    print(f"python csv.reader: {best * 1000:.0f} ms")


def timed(path):
    start = time.perf_counter()
    rows = split(path)
    elapsed = time.perf_counter() - start
    assert rows
    return elapsed


if __name__ == "__main__":
    main()

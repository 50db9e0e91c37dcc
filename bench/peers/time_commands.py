#!/usr/bin/env python3
"""Times whole commands side by side: each command runs several times, A and B in turn, and the
best wall time of each and their ratio are printed. Standard output is thrown away.

    time_commands.py RUNS 'label A' 'command A' 'label B' 'command B'
"""
import subprocess
import sys
import time


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    runs = int(sys.argv[1])
    label_a, command_a, label_b, command_b = sys.argv[2:6]
    wall(command_a)
    wall(command_b)  # warm the page cache for both
    a = min(wall(command_a) for _ in range(runs))
    b = min(wall(command_b) for _ in range(runs))
    print(f"{label_a}: {a * 1000:.0f} ms   {label_b}: {b * 1000:.0f} ms   ratio {a / b:.2f}")


if __name__ == "__main__":
    main()

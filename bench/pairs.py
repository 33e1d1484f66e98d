#!/usr/bin/env python3
"""Times command A against command B as pairs in both orders, and prints their ratio.

On a shared machine the second of two commands run back to back is often faster or slower
than the first for reasons of its own (caches, the other users' load), so each pair is run
both ways: ROUNDS pairs A then B, and ROUNDS pairs B then A, one after the other in turn.
The ratio A/B is taken in each order from the medians of that order's wall times, and the
figure given is the geometric mean of the two orders' ratios.

Usage: bench/pairs.py ROUNDS LABEL 'COMMAND A' 'COMMAND B'
  The commands run under bash (pipes and redirections allowed), one warm-up each first.
Prints one line: LABEL, the medians of A and B (seconds, both orders together), the ratio
in each order and their geometric mean."""
import math
import statistics
import subprocess
import sys
import time


def timed(command):
    start = time.perf_counter()
    subprocess.run(["bash", "-c", command], check=True)
    return time.perf_counter() - start


def measure(rounds, a, b):
    timed(a)
    timed(b)
    times = {"ab": ([], []), "ba": ([], [])}
    for _ in range(rounds):
        first = timed(a)
        times["ab"][0].append(first)
        times["ab"][1].append(timed(b))
        second = timed(b)
        times["ba"][0].append(timed(a))
        times["ba"][1].append(second)
    ratios = {order: statistics.median(ta) / statistics.median(tb) for order, (ta, tb) in times.items()}
    all_a = times["ab"][0] + times["ba"][0]
    all_b = times["ab"][1] + times["ba"][1]
    return statistics.median(all_a), statistics.median(all_b), ratios, math.sqrt(ratios["ab"] * ratios["ba"])


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    rounds, label, a, b = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    median_a, median_b, ratios, ratio = measure(rounds, a, b)
    print(f"{label:<34} A {median_a:7.3f} s  B {median_b:7.3f} s  "
          f"A/B {ratios['ab']:.2f} (A first) {ratios['ba']:.2f} (B first)  -> {ratio:.2f}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Times two builds of Velkor against each other on the benchmark files, in one run.

On a machine where the order in which two commands are timed moves their ratio, each case
is timed for both builds in turn, A then B in even rounds and B then A in odd ones; the
lowest wall time of each build in each order is kept, and the ratio B/A is the geometric
mean of the two orders' ratios. Peak memory is the lowest maximum resident size seen.

Usage: bench/compare.py BUILD_A BUILD_B WORK_DIR [ROUNDS] [CASE...]
  BUILD_A, BUILD_B  build folders, each with bin/velkor-dump and bin/velkor-patch (and
                    bench-app/bench_app for the window's case)
  WORK_DIR          the files of velkor-genbench (made with BUILD_B's when missing) and the
                    edits made from them; kept for the next run
Cases: dump-flat dump-nested json-nested patch-flat patch-nested patchjson-nested
cat-flat (cat of the flat listing: velkor-dump's floor) and window-nested (the window's
first Open RGD of nested.rgd, as bench_app times it)."""
import math
import os
import re
import subprocess
import sys
import time

a_build, b_build, work = (os.path.abspath(p) for p in sys.argv[1:4])
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
only = sys.argv[5:]
dic = f"{work}/RGD_DIC.TXT"


def sh(command):
    subprocess.run(["bash", "-c", command], check=True)


def prepare():
    os.makedirs(work, exist_ok=True)
    if not os.path.exists(f"{work}/nested.rgd"):
        sh(f"'{b_build}/bin/velkor-genbench' '{work}' >/dev/null")
    for name in ("flat", "nested"):
        listing, edit = f"{work}/{name}.txt", f"{work}/{name}-edit.txt"
        if not os.path.exists(edit):
            sh(f"'{a_build}/bin/velkor-dump' --dictionary '{dic}' '{work}/{name}.rgd' > '{listing}'")
            # Every hundredth line's float set to 1.5: about 10,000 changed values.
            sh(f"perl -pe 'if ($. > 16 && $. % 100 == 0) {{ s/= -?\\d+\\.\\d+(?=\\r)/= 1.500000/ }}' "
               f"'{listing}' > '{edit}'")
    if not os.path.exists(f"{work}/nested-edit.json"):
        sh(f"'{a_build}/bin/velkor-dump' --format json --dictionary '{dic}' '{work}/nested.rgd' | "
           f"perl -pe 'if ($. % 100 == 0) {{ s/\"value\":-?[\\d.e+-]+\\}}/\"value\":1.5}}/ }}' "
           f"> '{work}/nested-edit.json'")


CASES = {
    "dump-flat": "{b}/bin/velkor-dump --dictionary {d} {w}/flat.rgd > {w}/out-{t}",
    "dump-nested": "{b}/bin/velkor-dump --dictionary {d} {w}/nested.rgd > {w}/out-{t}",
    "json-nested": "{b}/bin/velkor-dump --format json --dictionary {d} {w}/nested.rgd > {w}/out-{t}",
    "patch-flat": "{b}/bin/velkor-patch --dictionary {d} {w}/flat.rgd {w}/flat-edit.txt -o {w}/out-{t}.rgd",
    "patch-nested": "{b}/bin/velkor-patch --dictionary {d} {w}/nested.rgd {w}/nested-edit.txt -o {w}/out-{t}.rgd",
    "patchjson-nested": "{b}/bin/velkor-patch --dictionary {d} {w}/nested.rgd {w}/nested-edit.json -o {w}/out-{t}.rgd",
    "cat-flat": "cat {w}/flat.txt > {w}/out-{t}",
    "window-nested": "QT_QPA_PLATFORM=offscreen {b}/bench-app/bench_app --benchmark_filter=BM_OpenRgd_NestedFirst",
}


def run(command):
    """Wall seconds (or the window benchmark's own figure) and peak memory in MiB."""
    started = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"{work}/rss.txt", "bash", "-c", command],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    took = time.perf_counter() - started
    if done.returncode != 0:
        sys.exit(f"failed: {command}")
    found = re.search(r"BM_OpenRgd_NestedFirst\S*\s+([\d.]+) ms", done.stdout)
    if found:
        took = float(found.group(1)) / 1000
    with open(f"{work}/rss.txt") as rss:
        return took, int(rss.read().split()[-1]) / 1024


def main():
    prepare()
    for name, template in CASES.items():
        if only and name not in only:
            continue
        best = {}
        memory = {"A": math.inf, "B": math.inf}
        for round_ in range(rounds):
            order = round_ % 2
            pairs = [("A", a_build), ("B", b_build)]
            for tag, build in pairs if order == 0 else reversed(pairs):
                took, mib = run(template.format(b=build, d=dic, w=work, t=tag))
                best[tag, order] = min(best.get((tag, order), math.inf), took)
                memory[tag] = min(memory[tag], mib)
        ratios = [best["B", o] / best["A", o] for o in (0, 1)]
        a = min(best["A", 0], best["A", 1])
        b = min(best["B", 0], best["B", 1])
        print(f"{name:17s} A {a * 1000:6.0f} ms {memory['A']:5.0f} MiB | B {b * 1000:6.0f} ms "
              f"{memory['B']:5.0f} MiB | B/A {math.sqrt(ratios[0] * ratios[1]):.2f} "
              f"(A first {ratios[0]:.2f}, B first {ratios[1]:.2f})", flush=True)


main()

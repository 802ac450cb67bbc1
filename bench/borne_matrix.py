#!/usr/bin/env python3
"""The matrix of borne_bench: each shape of hostile clients at the bounds of
10, 100 and 1,000, each build in turn (the order reversed from one cell to
the next), one round each; prints a Markdown table of, per build, the
callers' share (their rate beside the shape over their rate alone, in the
same run), the good calls answered 200 of those sent, and the uploads at
520 B/s, 1 KiB/s and 4 KiB/s (200, 503, ...).

    bench/borne_matrix.py [--seconds 4] [--bounds 10,100,1000] [--shapes burst,storm,...] \\
        [--log DIR] NAME=path/to/borne_bench ...

Each NAME is a borne_bench built against that build's libraries (this
tree's bench/borne_bench.cpp compiled in a checkout of the build).
`--bounds 2000,5000` runs the default bound and one above it, with
clients a little above each (the process needs twice as many
descriptors).
"""
import argparse
import os
import re
import subprocess
import sys
import time

# Shape: (label, kind, clients at the bound of 10, 100, 1,000, 2,000, 5,000).
SHAPES = {
    "burst": ("bursting re-openers (64 KiB, then 1 KiB every 4.5 s)", "burst",
              {10: 100, 100: 100, 1000: 1100, 2000: 2200, 5000: 5500}),
    "burst1000": ("1,000 bursting re-openers", "burst",
                  {10: 1000, 100: 1000, 1000: 2000, 2000: 3000, 5000: 6000}),
    "hold": ("holding 63 KiB", "hold", {10: 100, 100: 100, 1000: 1100, 2000: 2200, 5000: 5500}),
    "header": ("a header a byte every 200 ms", "header", {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    "body": ("a body a byte every 200 ms", "body", {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    "storm": ("a storm calling again after each answer", "storm",
              {10: 1000, 100: 1000, 1000: 1000, 2000: 2200, 5000: 5500}),
    "trickle": ("512 B, 512 B 0.5-0.6 s later, then a byte a second", "trickle",
                {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    "stall": ("512 B, 512 B 0.5-0.6 s later, then nothing", "stall",
              {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    "below": ("480 B/s, the header and 480 B in the first write", "below",
              {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    "endless": ("600 B/s never finishing (60 MB declared), coming at the bound beside the callers", "endless",
                {10: 100, 100: 100, 1000: 1100, 2000: 2200, 5000: 5500}),
    "endless-first": ("600 B/s never finishing, coming before the callers", "endless-first",
                      {10: 100, 100: 100, 1000: 1100, 2000: 2200, 5000: 5500}),
    "upload": ("uploads of 16 KiB at 4 KiB/s, whole in the room", "upload",
               {10: 100, 100: 200, 1000: 1100, 2000: 2200, 5000: 5500}),
    # Below the bound, nobody waiting or refused: what 900 open connections
    # cost the callers in the loop, whatever admission does.
    "control": ("control: holding 63 KiB below the bound", "hold", {1000: 900, 2000: 1800, 5000: 4500}),
}

LINE = re.compile(r"matrix: share=([\d.]+) good=(\d+)/(\d+) uploads=([^,\s]+),([^,\s]+),([^,\s]+) "
                  r"crowd200=(-?\d+) crowd503=(-?\d+) callers503=(\d+)(?: callers503early=(\d+))?")


def run(bench, seconds, clients, bound, kind, log):
    command = [bench, str(seconds), str(clients), str(bound), kind, "1", "8"]
    try:
        out = subprocess.run(command, capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        out += "\n(timed out)\n"
    log.write("$ " + " ".join(command) + "\n" + out + "\n")
    log.flush()
    m = LINE.search(out)
    return m.groups() if m else None


def cell(r):
    if r is None:
        return "failed"
    share, good, sent, u1, u2, u3, _, _, callers503, early = r
    text = f"{float(share):.2f}, {good}/{sent}, {u1}/{u2}/{u3}"
    if int(callers503):
        text += f" ({callers503} callers' 503" + (f", {early} before 2 s)" if early is not None else ")")
    return text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--seconds", type=float, default=4)
    p.add_argument("--bounds", default="10,100,1000")
    p.add_argument("--shapes", default=",".join(SHAPES))
    p.add_argument("--log", default="borne_matrix.log")
    p.add_argument("builds", nargs="+")
    a = p.parse_args()
    builds = [b.split("=", 1) for b in a.builds]
    bounds = [int(b) for b in a.bounds.split(",")]
    results = {}
    started = time.time()
    k = 0
    with open(a.log, "a") as log:
        for shape in a.shapes.split(","):
            label, kind, clients = SHAPES[shape]
            for bound in (b for b in bounds if b in clients):
                order = builds if k % 2 == 0 else list(reversed(builds))
                k += 1
                for name, bench in order:
                    load = os.getloadavg()[0]
                    r = run(bench, a.seconds, clients[bound], bound, kind, log)
                    results[(shape, bound, name)] = r
                    print(f"[{time.time() - started:6.0f} s, load {load:.1f}] {shape} x{clients[bound]} "
                          f"bound {bound} {name}: {cell(r)}", file=sys.stderr, flush=True)
    print(f"\n{len(results)} runs in {time.time() - started:.0f} s\n")
    print("| Shape | Bound | Clients | " + " | ".join(n for n, _ in builds) + " |")
    print("|---|---|---|" + "---|" * len(builds))
    for shape in a.shapes.split(","):
        label, kind, clients = SHAPES[shape]
        for bound in (b for b in bounds if b in clients):
            print(f"| {label} | {bound} | {clients[bound]:,} | " +
                  " | ".join(cell(results[(shape, bound, n)]) for n, _ in builds) + " |")
    print("\nStorm / upload shapes, the crowd's own calls beside the callers (200 / 503):\n")
    for shape in a.shapes.split(","):
        if shape not in ("storm", "upload"):
            continue
        clients = SHAPES[shape][2]
        for bound in (b for b in bounds if b in clients):
            row = []
            for n, _ in builds:
                r = results[(shape, bound, n)]
                row.append(f"{n} {r[6]} / {r[7]}" if r else f"{n} failed")
            print(f"- {shape}, bound {bound}: " + "; ".join(row))


if __name__ == "__main__":
    main()

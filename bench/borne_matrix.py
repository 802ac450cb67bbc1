#!/usr/bin/env python3
"""The matrix of borne_bench: each shape of hostile clients at the bounds of
10, 100 and 1,000, each build in turn (the order reversed from one cell to
the next), one round each (or --rounds of them, the builds in turn within
each round); prints a Markdown table of, per build, the
callers' share (their rate beside the shape over their rate alone, in the
same run), the good calls answered 200 of those sent, the uploads at
520 B/s, 1 KiB/s and 4 KiB/s (200, 503, ...), and the shape's own calls
where it has some (answered 200 of those sent).

    bench/borne_matrix.py [--seconds 4] [--rounds 1] [--bounds 3,10,100,1000] [--shapes burst,storm,...] \\
        [--log FILE] [--upload-parts MS] NAME=path/to/borne_bench ...

Over several rounds a cell gives the median share (lowest to highest), and
the sums of the good calls and of the shape's own calls; each upload as
answered 200 in how many of the rounds.

Each NAME is a borne_bench built against that build's libraries (this
tree's bench/borne_bench.cpp compiled in a checkout of the build).
`--bounds 2000,5000` runs the default bound and one above it, with
clients a little above each (the process needs twice as many
descriptors).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

# Shape: (label, kind, clients at each bound it applies at, or (clients,
# callers) where the callers are not 8).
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
    # Re-openers that declare a length, send 10 bytes of the body and close
    # after 50-240 ms; their own calls: 8 KiB uploads at 1 KiB/s.
    "reopen600": ("re-openers declaring 600 B, 10 B sent, closed after 50-240 ms; 8 KiB uploads at 1 KiB/s",
                  "reopen-600", {10: 300, 100: 300}),
    "reopen1000": ("re-openers declaring 1,000 B, the same", "reopen-1000", {10: 300, 100: 300}),
    "reopen100000": ("re-openers declaring 100,000 B, the same", "reopen-100000", {10: 300, 100: 300}),
    # Uploads whose 287-byte header and 3,000-byte body go as one stream at
    # 600 B/s, coming at the bound beside the callers alone (no good calls or
    # other uploads).
    "stream": ("uploads streamed at 600 B/s, header and body as one stream", "stream", {3: (1, 3), 10: (3, 8)}),
    # Beside senders at the pace that came first: a call padded to 70 KiB
    # sent whole, and a call sent with "Expect: 100-continue".
    "endless-whole": ("600 B/s never finishing, coming first; 70 KiB whole and Expect calls beside them",
                      "endless-whole", {10: 10, 100: 100}),
}

LINE = re.compile(r"matrix: share=([\d.]+) good=(\d+)/(\d+) uploads=([^,\s]+),([^,\s]+),([^,\s]+) "
                  r"crowd200=(-?\d+) crowd503=(-?\d+) callers503=(\d+)(?: callers503early=(\d+))?(?: own=(\S+))?")


def clients_callers(n):
    return n if isinstance(n, tuple) else (n, 8)


def run(bench, seconds, clients, bound, kind, log, parts=None):
    clients, callers = clients_callers(clients)
    command = [bench, str(seconds), str(clients), str(bound), kind, "1", str(callers)]
    if parts:
        command.append(str(parts))
    try:
        out = subprocess.run(command, capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        out += "\n(timed out)\n"
    log.write("$ " + " ".join(command) + "\n" + out + "\n")
    log.flush()
    m = LINE.search(out)
    return m.groups() if m else None


def cell(rs):
    if not rs or any(r is None for r in rs):
        return "failed" if len(rs) <= 1 else f"failed in {sum(r is None for r in rs)} of {len(rs)} rounds"
    if len(rs) == 1:
        share, good, sent, u1, u2, u3, _, _, callers503, early, own = rs[0]
        text = f"{float(share):.2f}, {good}/{sent}, {u1}/{u2}/{u3}"
    else:
        shares = sorted(float(r[0]) for r in rs)
        median = statistics.median(shares)
        good = sum(int(r[1]) for r in rs)
        sent = sum(int(r[2]) for r in rs)
        uploads = "/".join(f"{sum(r[i] == '200' for r in rs)}" if all(r[i] != "-" for r in rs) else "-"
                           for i in (3, 4, 5))
        text = (f"{median:.2f} ({shares[0]:.2f}-{shares[-1]:.2f}), {good}/{sent}, "
                f"{uploads} of {len(rs)}")
        callers503 = sum(int(r[8]) for r in rs)
        early = sum(int(r[9] or 0) for r in rs)
        owns = {}
        for r in rs:
            for o in (r[10] or "").split(",") if r[10] else []:
                name, frac = o.split(":")
                a, b = frac.split("/")
                got = owns.setdefault(name, [0, 0])
                got[0] += int(a)
                got[1] += int(b)
        own = ",".join(f"{name}:{a}/{b}" for name, (a, b) in owns.items())
    if own:
        text += "; " + ", ".join(o.replace(":", " ") for o in own.split(","))
    if int(callers503):
        text += f" ({callers503} callers' 503" + (f", {early} before 2 s)" if early is not None else ")")
    return text


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--seconds", type=float, default=4)
    p.add_argument("--rounds", type=int, default=1)
    p.add_argument("--bounds", default="3,10,100,1000")
    p.add_argument("--shapes", default=",".join(SHAPES))
    p.add_argument("--log", default="borne_matrix.log")
    # The three uploads in parts this many ms apart (a build's borne_bench
    # that knows the argument: 541f343's sends a second apart whatever).
    p.add_argument("--upload-parts", type=int)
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
                for _ in range(a.rounds):
                    order = builds if k % 2 == 0 else list(reversed(builds))
                    k += 1
                    for name, bench in order:
                        load = os.getloadavg()[0]
                        r = run(bench, a.seconds, clients[bound], bound, kind, log, a.upload_parts)
                        results.setdefault((shape, bound, name), []).append(r)
                        print(f"[{time.time() - started:6.0f} s, load {load:.1f}] {shape} "
                              f"x{clients_callers(clients[bound])[0]} bound {bound} {name}: {cell([r])}",
                              file=sys.stderr, flush=True)
    runs = sum(len(v) for v in results.values())
    print(f"\n{runs} runs in {time.time() - started:.0f} s\n")
    print("| Shape | Bound | Clients | " + " | ".join(n for n, _ in builds) + " |")
    print("|---|---|---|" + "---|" * len(builds))
    for shape in a.shapes.split(","):
        label, kind, clients = SHAPES[shape]
        for bound in (b for b in bounds if b in clients):
            count, callers = clients_callers(clients[bound])
            print(f"| {label} | {bound} | {count:,}" + (f" ({callers} callers)" if callers != 8 else "") + " | " +
                  " | ".join(cell(results[(shape, bound, n)]) for n, _ in builds) + " |")
    print("\nStorm / upload shapes, the crowd's own calls beside the callers (200 / 503):\n")
    for shape in a.shapes.split(","):
        if shape not in ("storm", "upload"):
            continue
        clients = SHAPES[shape][2]
        for bound in (b for b in bounds if b in clients):
            row = []
            for n, _ in builds:
                rs = results[(shape, bound, n)]
                if any(r is None for r in rs):
                    row.append(f"{n} failed")
                else:
                    row.append(f"{n} {sum(int(r[6]) for r in rs)} / {sum(int(r[7]) for r in rs)}")
            print(f"- {shape}, bound {bound}: " + "; ".join(row))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Calls to the system per SOAP call of builds of the web service, counted
by `strace -c`: a count that does not move with the machine's load.

Each build's service is started as bench/frontal_ab.py starts it (the same
base for all, the tools of the first build or of --tools). For each
operation and concurrency, strace is attached to the service (every
thread) while `ab` makes N calls (a new connection per call, one client
address); prints the calls to the system per SOAP call, in all and by
name, failed ones apart.

    bench/calls_strace.py [--seed university] [--calls 2000] [--concurrency 1,4,16]
                          [--operations Version,ToutesLesMatieres] [--tools BUILD_FOLDER]
                          NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

Needs strace and `ab`.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frontal_ab import ab_calls, envelope, start_services  # noqa: E402


def counted(service, operation, calls, concurrency, body_file, out, addresses=1):
    trace = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(service.pid)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)  # attached to every thread
    ab_calls(service.port, operation, calls, concurrency, body_file, addresses)
    trace.send_signal(signal.SIGINT)
    trace.wait()
    rows = {}
    with open(out) as f:
        for line in f:
            m = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(\d+)?\s*(\w+)\s*$", line)
            if m and m.group(3) != "total":
                rows[m.group(3)] = (int(m.group(1)), int(m.group(2) or 0))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", default="university")
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--concurrency", default="1,4,16")
    parser.add_argument("--operations", default="Version,ToutesLesMatieres")
    parser.add_argument("--addresses", type=int, default=1, help="client addresses sharing the calls and the concurrency")
    parser.add_argument("--port", type=int, default=18450, help="first HTTP port; data ports from port+100")
    parser.add_argument("--tools", default=None, help="build folder of the tools (the first build's by default)")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_FOLDER")
    args = parser.parse_args()
    services, work = start_services(args, "calls_strace-")
    try:
        print("| call, concurrency | " + " | ".join("%s: calls to the system per call" % s.name for s in services) +
              " |")
        print("|---" * (1 + len(services)) + "|")
        for operation in args.operations.split(","):
            body_file = os.path.join(work, operation + ".xml")
            with open(body_file, "w") as f:
                f.write(envelope(operation))
            for c in (int(x) for x in args.concurrency.split(",")):
                cells = []
                for s in services:
                    rows = counted(s, operation, args.calls, c, body_file,
                                   os.path.join(work, "%s-%s-%d.txt" % (s.name, operation, c)), args.addresses)
                    total = sum(n for n, _ in rows.values()) / args.calls
                    detail = ", ".join("%s %.2f%s" % (name, n / args.calls,
                                                      " (%.2f failed)" % (e / args.calls) if e else "")
                                       for name, (n, e) in sorted(rows.items(), key=lambda r: -r[1][0]))
                    cells.append("%.2f: %s" % (total, detail))
                print("| %s, c=%d | %s |" % (operation, c, " | ".join(cells)), flush=True)
    finally:
        for s in services:
            s.stop()


if __name__ == "__main__":
    main()

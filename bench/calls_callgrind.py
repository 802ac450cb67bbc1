#!/usr/bin/env python3
"""Instructions per SOAP call of builds of the web service, counted by
callgrind: a count that does not move with the machine's load.

Each build's service is started as scripts/run starts it (a loopback data
server of its own, the base QZ_SEED names, the service logged in and its
base loaded; the tools of the first build for all), the service under
`valgrind --tool=callgrind --instr-atstart=no`, so that its start-up runs
uncounted. Once it answers, instrumentation is switched on, a few calls of
each operation warm it up, then for each operation the counters are
zeroed, `ab` makes N calls (a new connection per call, one client address)
and the counters are dumped: the file holds the service's whole work for
the N calls (every thread, the event loop, the HTTP server, the SOAP run
time), to be read by function with callgrind_annotate. Prints the
instructions per call of each build and operation; the dumps stay in the
folder given by --out.

    bench/calls_callgrind.py [--seed university] [--concurrency 1] [--out DIR]
                             [--calls ToutesLesMatieres=200,TousLesCours=40]
                             NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

    callgrind_annotate --inclusive=no DIR/NAME-ToutesLesMatieres.out | head -40

BUILD_FOLDER as for bench/frontal_ab.py. Needs valgrind and `ab`.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frontal_ab import ROOT, ab_calls, children, command_name, envelope  # noqa: E402


def start(name, build, tools, seed, http_port, data_port, work, out):
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "shell"))
    os.makedirs(os.path.join(folder, "tools"))
    wrapper = os.path.join(folder, "shell", "quarzel-svcw")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\nexec valgrind --tool=callgrind --instr-atstart=no --dump-instr=no "
                "--callgrind-out-file=%s %s \"$@\"\n"
                % (os.path.join(out, name + "-start.out"), os.path.join(build, "shell", "quarzel-svcw")))
    os.chmod(wrapper, 0o755)
    for tool in ("qz-loopback-server", "qz-seed-gen", "qz-settings"):
        os.symlink(os.path.join(tools, "tools", tool), os.path.join(folder, "tools", tool))
    env = dict(os.environ, QZ_PREBUILT_DIR=folder, QZ_SEED=seed, QZ_HTTP_PORT=str(http_port),
               QZ_DATA_PORT=str(data_port))
    log = open(os.path.join(work, name + ".log"), "w+")
    run = subprocess.Popen([os.path.join(ROOT, "scripts", "run")], env=env, stdout=log,
                           stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.time() + 300
    while True:
        log.seek(0)
        if "WSDL:" in log.read():
            break
        if run.poll() is not None or time.time() > deadline:
            log.seek(0)
            sys.exit("%s did not start:\n%s" % (name, log.read()))
        time.sleep(0.2)
    pid = next(p for p in children(run.pid) if not command_name(p).startswith("qz-"))
    return run, pid


def stop(run):
    if run.poll() is None:
        run.send_signal(signal.SIGTERM)
        try:
            run.wait(60)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)


def control(pid, *options):
    subprocess.run(["callgrind_control", *options, str(pid)], check=True, capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", default="university")
    parser.add_argument("--calls", default="ToutesLesMatieres=200,TousLesCours=40")
    parser.add_argument("--warmup", type=int, default=5)
    parser.add_argument("--concurrency", type=int, default=1)
    parser.add_argument("--addresses", type=int, default=1, help="client addresses sharing the calls and the concurrency")
    parser.add_argument("--port", type=int, default=18500, help="HTTP port; data port port+100")
    parser.add_argument("--out", default=None, help="folder for the dumps (a new one by default)")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_FOLDER")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    calls = [(op, int(n)) for op, n in (c.split("=") for c in args.calls.split(","))]
    tools = os.path.abspath(builds[0][1])
    work = tempfile.mkdtemp(prefix="calls_callgrind-")
    out = os.path.abspath(args.out or work)
    os.makedirs(out, exist_ok=True)
    for operation, _ in calls:
        with open(os.path.join(work, operation + ".xml"), "w") as f:
            f.write(envelope(operation))
    results = {}
    for name, build in builds:
        run, pid = start(name, os.path.abspath(build), tools, args.seed, args.port, args.port + 100, work, out)
        try:
            control(pid, "-i", "on")
            for operation, n in calls:
                body = os.path.join(work, operation + ".xml")
                ab_calls(args.port, operation, max(args.warmup, args.addresses), args.concurrency, body, args.addresses)
                control(pid, "-z")
                size = ab_calls(args.port, operation, n, args.concurrency, body, args.addresses)
                control(pid, "-d", operation)
                dump = max((os.path.join(out, f) for f in os.listdir(out) if f.startswith(name + "-start.out.")),
                           key=os.path.getmtime)
                target = os.path.join(out, "%s-%s.out" % (name, operation))
                os.replace(dump, target)
                with open(target) as f:
                    total = int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))
                results[(name, operation)] = total / n
                print("%-10s %-18s %6d calls  %9d bytes  %12.0f instructions per call  (%s)"
                      % (name, operation, n, size, total / n, target), flush=True)
        finally:
            stop(run)
    print()
    print("| call | " + " | ".join("%s (instructions per call)" % n for n, _ in builds) + " |")
    print("|---" * (1 + len(builds)) + "|")
    for operation, _ in calls:
        print("| %s | %s |" % (operation, " | ".join("{:,.0f}".format(results[(n, operation)]) for n, _ in builds)))


if __name__ == "__main__":
    main()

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

The count of a light call moves from run to run by a few thousand: besides
each call's own work, the dump holds the event loop's passes, which depend
on when the client's next connection comes (in the pass that answered the
last one, or after the loop went to sleep) and on the timers that fall due
meanwhile, both set by the machine's scheduling, not by the code. With
--runs R every build is started R times, the builds in turn, so that the
same moments of the machine weigh on all of them; the per-call figure is
then printed for each run, with the median and the range over the runs.
Each run also prints the loop's waits per call (the calls of `ppoll` in the
dump): a run with more waits per call counts more instructions for the
same calls, some thousands a wait (its timers, its idle pass, the sockets'
notifiers looked at again).

    bench/calls_callgrind.py [--seed university] [--concurrency 1] [--out DIR] [--runs 1]
                             [--calls ToutesLesMatieres=200,TousLesCours=40]
                             NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

    callgrind_annotate --inclusive=no DIR/NAME-ToutesLesMatieres.out | head -40

(with --runs above 1, DIR/NAME-OPERATION-rN.out for run N.)

With --flood SECONDS, each operation is counted again after a flood of
the service's port (`borne_bench flood`, of the first build: bursting
clients, clients holding 63 KiB, storms of 1,000 clients), once the
episodes of callers turned away it made are over (--settle seconds
after it): rows NAME+flood. With --rss the service runs without valgrind
and its resident memory is printed instead: fresh (after the warm-up
calls), at the flood's end, and after --settle seconds.

    bench/calls_callgrind.py --calls Version=2000 --concurrency 16 --flood 40 base=/tmp/base/build/rel new=build/rel
    bench/calls_callgrind.py --calls Version=2000 --concurrency 16 --flood 40 --rss base=/tmp/base/build/rel new=build/rel

With --silent N, N connections that connect and send nothing stay open
beside the counted calls (the service's DelaiEnteteMs at 60000, so that
none is cut meanwhile, and --bound above N): what an open connection
costs the calls of others.

    bench/calls_callgrind.py --calls Version=1000 --silent 1000 --bound 2000 base=/tmp/base/build/rel new=build/rel

BUILD_FOLDER as for bench/frontal_ab.py. Needs valgrind and `ab`.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frontal_ab  # noqa: E402
from frontal_ab import ROOT, ab_calls, children, command_name, envelope  # noqa: E402


def start(name, build, tools, seed, http_port, data_port, work, out, valgrind=True, bound=None, header_ms=None):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)  # of the run before
    os.makedirs(os.path.join(folder, "shell"))
    os.makedirs(os.path.join(folder, "tools"))
    wrapper = os.path.join(folder, "shell", "quarzel-svcw")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\n")
        if bound:
            # Written where scripts/run put the service's settings, before it reads them.
            f.write("%s --user 'Software\\Ostral Logiciels\\Quarzel\\Vozevod are' ConnexionsMaximum --int %d\n"
                    % (os.path.join(tools, "tools", "qz-settings"), bound))
        if header_ms:
            f.write("%s --user 'Software\\Ostral Logiciels\\Quarzel\\Vozevod are' DelaiEnteteMs --int %d\n"
                    % (os.path.join(tools, "tools", "qz-settings"), header_ms))
        if valgrind:
            f.write("exec valgrind --tool=callgrind --instr-atstart=no --dump-instr=no "
                    "--callgrind-out-file=%s %s \"$@\"\n"
                    % (os.path.join(out, name + "-start.out"), os.path.join(build, "shell", "quarzel-svcw")))
        else:
            f.write("exec %s \"$@\"\n" % os.path.join(build, "shell", "quarzel-svcw"))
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


def polls(dump):
    """The calls of ppoll in a dump: the event loop's waits."""
    out = subprocess.run(["callgrind_annotate", "--tree=caller", "--threshold=100", dump],
                         capture_output=True, text=True).stdout
    m = re.search(r"< [^\n]*qt_safe_poll[^\n]*\(([\d,]+)x\)[^\n]*\n[^\n]*\*[^\n]*:ppoll ", out)
    return int(m.group(1).replace(",", "")) if m else 0


def control(pid, *options):
    subprocess.run(["callgrind_control", *options, str(pid)], check=True, capture_output=True)


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmRSS:\s+(\d+)", f.read(), re.M).group(1)) / 1024


def flood(tools, port, seconds):
    out = subprocess.run([os.path.join(tools, "bench", "borne_bench"), "flood", str(port), str(seconds)],
                         capture_output=True, text=True, check=True).stdout
    return out.strip()


def idle_connections(port, count, body, operation):
    """`count` connections, from 127.0.0.2 onwards (250 an address), each
    making a call without credentials, answered 401 and kept alive (the
    only answer the service keeps a connection alive after), then left
    idle; returns them open."""
    import socket
    ns = frontal_ab.namespace(operation)
    request = ("POST /%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: text/xml; charset=utf-8\r\n"
               "SOAPAction: \"%s#%s\"\r\nContent-Length: %d\r\n\r\n"
               % (frontal_ab.PORTS[operation], port, ns, operation, len(body))).encode() + body
    kept = []
    for i in range(count):
        s = socket.socket()
        s.bind(("127.0.0.%d" % (2 + i // 250), 0))
        s.connect(("127.0.0.1", port))
        s.sendall(request)
        answer = b""
        while b"\r\n\r\n" not in answer:
            answer += s.recv(65536)
        head, _, rest = answer.partition(b"\r\n\r\n")
        length = int(re.search(rb"(?i)content-length:\s*(\d+)", head).group(1))
        while len(rest) < length:
            rest += s.recv(65536)
        if not head.startswith(b"HTTP/1.1 401") or not re.search(rb"(?i)connection:\s*keep-alive", head):
            sys.exit("idle connection %d: not answered and kept alive:\n%s" % (i, head.decode("latin-1")))
        kept.append(s)
    return kept


def silent_connections(port, count):
    """`count` connections, from 127.0.0.2 onwards (250 an address), that
    connect and send nothing; returns them open."""
    import socket
    kept = []
    for i in range(count):
        s = socket.socket()
        s.bind(("127.0.0.%d" % (2 + i // 250), 0))
        s.connect(("127.0.0.1", port))
        kept.append(s)
    return kept


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", default="university")
    parser.add_argument("--calls", default="ToutesLesMatieres=200,TousLesCours=40")
    parser.add_argument("--warmup", type=int, default=5)
    parser.add_argument("--concurrency", type=int, default=1)
    parser.add_argument("--addresses", type=int, default=1, help="client addresses sharing the calls and the concurrency")
    parser.add_argument("--port", type=int, default=18500, help="HTTP port; data port port+100")
    parser.add_argument("--out", default=None, help="folder for the dumps (a new one by default)")
    parser.add_argument("--runs", type=int, default=1, help="starts of each build, the builds in turn")
    parser.add_argument("--flood", type=float, default=0, help="seconds of a flood, then each operation again")
    parser.add_argument("--settle", type=float, default=8, help="seconds after the flood before counting again")
    parser.add_argument("--rss", action="store_true", help="no valgrind: the service's resident memory")
    parser.add_argument("--idle", default=None,
                        help="with --rss: numbers of idle kept-alive connections, resident memory beside each")
    parser.add_argument("--bound", type=int, default=None, help="the service's ConnexionsMaximum")
    parser.add_argument("--silent", type=int, default=0,
                        help="connections that connect and send nothing, open beside the counted calls (the "
                             "service's DelaiEnteteMs set to 60000 so that none is cut meanwhile; --bound above it)")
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
    loop = {}
    if args.rss and args.idle:
        counts = [int(n) for n in args.idle.split(",")]
        print("| build | run | " + " | ".join("%d idle (MB)" % n for n in counts) + " | per idle connection (KB) |")
        print("|---" * (3 + len(counts)) + "|")
        per = {}
        for r in range(1, args.runs + 1):
            for name, build in builds:
                run, pid = start(name, os.path.abspath(build), tools, args.seed, args.port, args.port + 100, work,
                                 out, valgrind=False, bound=args.bound)
                try:
                    for operation, n in calls:
                        ab_calls(args.port, operation, n, args.concurrency, os.path.join(work, operation + ".xml"),
                                 args.addresses)
                    operation = calls[0][0]
                    with open(os.path.join(work, operation + ".xml"), "rb") as f:
                        body = f.read()
                    sizes = []
                    for count in counts:
                        # Opened and measured within the keep-alive wait (10 s).
                        kept = idle_connections(args.port, count, body, operation)
                        time.sleep(1)
                        sizes.append(rss_mb(pid))
                        for s in kept:
                            s.close()
                        time.sleep(1)
                    slope = 1024 * (sizes[-1] - sizes[0]) / max(1, counts[-1] - counts[0])
                    per.setdefault(name, []).append(slope)
                    print("| %s | %d | %s | %.1f |" % (name, r, " | ".join("%.1f" % v for v in sizes), slope),
                          flush=True)
                finally:
                    stop(run)
        for name, _ in builds:
            print("%s: %.1f KB per idle connection (median of %d runs)" % (name, statistics.median(per[name]),
                                                                          len(per[name])))
        return
    if args.rss:
        print("| build | fresh (MB) | at the flood's end (MB) | %.0f s later (MB) | flood |" % args.settle)
        print("|---|---|---|---|---|")
        for r in range(1, args.runs + 1):
            for name, build in builds:
                run, pid = start(name, os.path.abspath(build), tools, args.seed, args.port, args.port + 100, work,
                                 out, valgrind=False)
                try:
                    for operation, n in calls:
                        body = os.path.join(work, operation + ".xml")
                        ab_calls(args.port, operation, n, args.concurrency, body, args.addresses)
                    fresh = rss_mb(pid)
                    said = flood(tools, args.port, args.flood)
                    ended = rss_mb(pid)
                    time.sleep(args.settle)
                    for operation, n in calls:
                        ab_calls(args.port, operation, n, args.concurrency,
                                 os.path.join(work, operation + ".xml"), args.addresses)
                    print("| %s | %.1f | %.1f | %.1f | %s |" % (name, fresh, ended, rss_mb(pid), said), flush=True)
                finally:
                    stop(run)
        return
    for r in range(1, args.runs + 1):
        for name, build in builds:
            run, pid = start(name, os.path.abspath(build), tools, args.seed, args.port, args.port + 100, work, out,
                             bound=args.bound, header_ms=60000 if args.silent else None)
            silent = []
            try:
                def measure(label, dump):
                    # Each operation's calls counted alone, under `label`
                    # in the results and the dumps' names.
                    for operation, n in calls:
                        body = os.path.join(work, operation + ".xml")
                        ab_calls(args.port, operation, max(args.warmup, args.addresses), args.concurrency, body,
                                 args.addresses)
                        control(pid, "-z")
                        size = ab_calls(args.port, operation, n, args.concurrency, body, args.addresses)
                        control(pid, "-d", operation + dump)
                        dumped = max((os.path.join(out, f) for f in os.listdir(out)
                                      if f.startswith(name + "-start.out.")), key=os.path.getmtime)
                        suffix = "-r%d" % r if args.runs > 1 else ""
                        target = os.path.join(out, "%s-%s%s.out" % (label, operation, suffix))
                        os.replace(dumped, target)
                        with open(target) as f:
                            total = int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))
                        waits = polls(target) / n
                        results.setdefault((label, operation), []).append(total / n)
                        loop.setdefault((label, operation), []).append(waits)
                        print("%-10s %-18s %6d calls  %9d bytes  %12.0f instructions per call  %5.2f waits per call  (%s)"
                              % (label, operation, n, size, total / n, waits, target), flush=True)

                silent = silent_connections(args.port, args.silent)
                time.sleep(1)  # all accepted before the count
                control(pid, "-i", "on")
                measure(name, "")
                if args.flood > 0:
                    control(pid, "-i", "off")
                    print("%-10s %s" % (name, flood(tools, args.port, args.flood)), flush=True)
                    time.sleep(args.settle)
                    control(pid, "-i", "on")
                    measure(name + "+flood", "-flood")
            finally:
                for s in silent:
                    s.close()
                stop(run)
    print()
    if args.flood > 0:
        builds = [b for name, build in builds for b in ([name, build], [name + "+flood", build])]
    if args.runs == 1:
        print("| call | " + " | ".join("%s (instructions per call)" % n for n, _ in builds) + " |")
        print("|---" * (1 + len(builds)) + "|")
        for operation, _ in calls:
            print("| %s | %s |" % (operation, " | ".join("{:,.0f}".format(results[(n, operation)][0])
                                                         for n, _ in builds)))
        return
    print("| call | " + " | ".join("%s: median (lowest-highest) of %d runs" % (n, args.runs) for n, _ in builds)
          + " | " + " | ".join("%s / %s" % (n, builds[0][0]) for n, _ in builds[1:]) + " |")
    print("|---" * (1 + 2 * len(builds) - 1) + "|")
    for operation, _ in calls:
        cells = []
        for n, _ in builds:
            v = results[(n, operation)]
            w = loop[(n, operation)]
            cells.append("{:,.0f} ({:,.0f}-{:,.0f}), {:.2f}-{:.2f} waits".format(statistics.median(v), min(v), max(v),
                                                                              min(w), max(w)))
        first = statistics.median(results[(builds[0][0], operation)])
        ratios = ["%.3f" % (statistics.median(results[(n, operation)]) / first) for n, _ in builds[1:]]
        print("| %s | %s |" % (operation, " | ".join(cells + ratios)))

if __name__ == "__main__":
    main()

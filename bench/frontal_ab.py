#!/usr/bin/env python3
"""Builds of the web service side by side under `ab`: calls per second and
the service's own processor time per call.

Each build's service is started as scripts/run starts it (a loopback data
server of its own, the base QZ_SEED names, the service logged in and its
base loaded), all of them with the tools (data server, seed generator,
settings) of the first build, so that every service serves the same base.
Then, for each operation and concurrency, `ab` (a new connection per call,
one client address) runs against each service in turn, round after round,
so that the machine's load falls on all of them alike. For each run: the
calls per second, the service's processor time per call (the run time of
all its threads, /proc/<pid>/task/*/schedstat, over the run) and the load
average. Prints each run, then per operation and concurrency the medians
and each build's rate over the first build's, run by run.

    bench/frontal_ab.py [--seed university] [--seconds 5] [--rounds 3]
                        [--concurrency 1,4,16] [--operations TousLesCours,ToutesLesMatieres]
                        NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

BUILD_FOLDER holds shell/quarzel-svcw (a release build: cmake -DCMAKE_BUILD_TYPE=Release);
the first also tools/qz-loopback-server, tools/qz-seed-gen and tools/qz-settings.
Needs `ab` (Debian package apache2-utils).
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PORTS = {"TousLesCours": "Cours", "ToutesLesMatieres": "Matieres", "TousLesEnseignants": "Enseignants"}


def envelope(operation):
    ns = "urn:QzSvcWDonnees-Port" + PORTS[operation]
    return (
        '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
        'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body '
        'SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><NS1:' + operation +
        ' xmlns:NS1="' + ns + '"/></SOAP-ENV:Body></SOAP-ENV:Envelope>'
    )


def cpu_seconds(pid):
    """Processor time of every thread of the process, in seconds."""
    total = 0
    task = "/proc/%d/task" % pid
    for t in os.listdir(task):
        try:
            with open(os.path.join(task, t, "schedstat")) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


class Service:
    def __init__(self, name, build, tools, seed, http_port, data_port, work):
        self.name = name
        self.port = http_port
        folder = os.path.join(work, name)
        os.makedirs(os.path.join(folder, "shell"))
        os.makedirs(os.path.join(folder, "tools"))
        os.symlink(os.path.join(build, "shell", "quarzel-svcw"), os.path.join(folder, "shell", "quarzel-svcw"))
        for tool in ("qz-loopback-server", "qz-seed-gen", "qz-settings"):
            os.symlink(os.path.join(tools, "tools", tool), os.path.join(folder, "tools", tool))
        env = dict(os.environ, QZ_PREBUILT_DIR=folder, QZ_SEED=seed, QZ_HTTP_PORT=str(http_port),
                   QZ_DATA_PORT=str(data_port))
        self.log = open(os.path.join(work, name + ".log"), "w+")
        self.run = subprocess.Popen([os.path.join(ROOT, "scripts", "run")], env=env, stdout=self.log,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.time() + 300
        while True:
            self.log.seek(0)
            if "WSDL:" in self.log.read():
                break
            if self.run.poll() is not None or time.time() > deadline:
                self.log.seek(0)
                sys.exit("%s did not start:\n%s" % (name, self.log.read()))
            time.sleep(0.2)
        self.pid = next(p for p in children(self.run.pid) if command_name(p).startswith("quarzel-svcw"))

    def stop(self):
        if self.run.poll() is None:
            self.run.send_signal(signal.SIGTERM)  # scripts/run stops the service and its data server
            try:
                self.run.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.run.pid, signal.SIGKILL)


def ab(service, operation, concurrency, seconds, body_file):
    ns = "urn:QzSvcWDonnees-Port" + PORTS[operation]
    before = cpu_seconds(service.pid)
    load = os.getloadavg()[0]
    out = subprocess.run(
        ["ab", "-q", "-t", str(seconds), "-n", "100000000", "-c", str(concurrency), "-p", body_file,
         "-T", "text/xml; charset=utf-8", "-H", 'SOAPAction: "%s#%s"' % (ns, operation), "-A", "ABC:SECRET",
         "http://127.0.0.1:%d/%s" % (service.port, PORTS[operation])],
        capture_output=True, text=True).stdout
    cpu = cpu_seconds(service.pid) - before
    field = lambda name: float(re.search(name + r":\s+([\d.]+)", out).group(1))
    calls = field("Complete requests")
    return {
        "rate": field("Requests per second"),
        "calls": calls,
        "failed": field("Failed requests") + (field("Non-2xx responses") if "Non-2xx responses" in out else 0),
        "bytes": field("Document Length"),
        "cpu_ms": cpu * 1000 / calls if calls else 0.0,
        "load": load,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", default="university")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--concurrency", default="1,4,16")
    parser.add_argument("--operations", default="TousLesCours,ToutesLesMatieres")
    parser.add_argument("--port", type=int, default=18400, help="first HTTP port; data ports from port+100")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_FOLDER")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    tools = os.path.abspath(builds[0][1])
    work = tempfile.mkdtemp(prefix="frontal_ab-")
    services = []
    try:
        for i, (name, build) in enumerate(builds):
            services.append(Service(name, os.path.abspath(build), tools, args.seed, args.port + i,
                                    args.port + 100 + i, work))
        results = {}
        for operation in args.operations.split(","):
            body_file = os.path.join(work, operation + ".xml")
            with open(body_file, "w") as f:
                f.write(envelope(operation))
            for c in (int(x) for x in args.concurrency.split(",")):
                for s in services:  # warm-up
                    ab(s, operation, c, 1, body_file)
                for r in range(args.rounds):
                    for s in services:
                        m = ab(s, operation, c, args.seconds, body_file)
                        results.setdefault((operation, c, s.name), []).append(m)
                        print("%-18s c=%-3d %-10s round %d: %8.0f req/s  %.3f ms CPU/call  %8.0f bytes  "
                              "failed %d  load %.1f" % (operation, c, s.name, r + 1, m["rate"], m["cpu_ms"],
                                                        m["bytes"], m["failed"], m["load"]), flush=True)
        print()
        print("| call, concurrency | " + " | ".join("%s req/s, CPU per call (ms)" % s.name for s in services) +
              " | " + " | ".join("%s / %s rate" % (s.name, services[0].name) for s in services[1:]) + " | load |")
        print("|---" * (2 + 2 * len(services) - 1) + "|")
        for (operation, c) in dict.fromkeys((k[0], k[1]) for k in results):
            runs = [results[(operation, c, s.name)] for s in services]
            cells = ["%s-%s, %.2f-%.2f" % (f"{min(m['rate'] for m in rs):,.0f}", f"{max(m['rate'] for m in rs):,.0f}",
                                           min(m["cpu_ms"] for m in rs), max(m["cpu_ms"] for m in rs))
                     for rs in runs]
            ratios = []
            for rs in runs[1:]:
                rr = [b["rate"] / a["rate"] for a, b in zip(runs[0], rs)]
                ratios.append("%.2f-%.2f (median %.2f)" % (min(rr), max(rr), statistics.median(rr)))
            loads = [m["load"] for rs in runs for m in rs]
            print("| %s, c=%d | %s | %s | %.1f-%.1f |" % (operation, c, " | ".join(cells), " | ".join(ratios),
                                                         min(loads), max(loads)))
    finally:
        for s in services:
            s.stop()


if __name__ == "__main__":
    main()

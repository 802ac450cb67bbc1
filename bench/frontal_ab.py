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

With --addresses N the concurrency is shared out between N clients calling
at once, each from an address of its own (`ab -B 127.0.0.2` to
127.0.0.<N+1>, concurrency / N each): the calls per second are those of
all of them together.

The operation CreerSupprimerMatiere writes: each client creates a subject
(CreerMatiere) and deletes it (SupprimerMatiere), one call after the other,
a new connection per call; besides the service's processor time per call,
the loopback data server's (each call is one modification request to it).

    bench/frontal_ab.py [--seed university] [--seconds 5] [--rounds 3]
                        [--concurrency 1,4,16] [--addresses 1]
                        [--operations TousLesCours,ToutesLesMatieres]
                        NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

BUILD_FOLDER holds shell/quarzel-svcw (a release build: cmake -DCMAKE_BUILD_TYPE=Release);
the first (or the one --tools names) also tools/qz-loopback-server, tools/qz-seed-gen and
tools/qz-settings: those of a build as old as the scripts/run of this tree may not
be able to start the service.
Needs `ab` (Debian package apache2-utils).
"""
import argparse
import http.client
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PORTS = {"TousLesCours": "Cours", "ToutesLesMatieres": "Matieres", "TousLesEnseignants": "Enseignants",
         "CreerMatiere": "Matieres", "SupprimerMatiere": "Matieres", "Version": "Admin"}
NAMESPACES = {"Admin": "urn:QzSvcWAdmin-PortAdmin"}
WRITES = "CreerSupprimerMatiere"


def namespace(operation):
    return NAMESPACES.get(PORTS[operation], "urn:QzSvcWDonnees-Port" + PORTS[operation])


def envelope(operation, parameters=""):
    ns = namespace(operation)
    return (
        '<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope '
        'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
        'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body '
        'SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><NS1:' + operation +
        ' xmlns:NS1="' + ns + '">' + parameters + '</NS1:' + operation + '></SOAP-ENV:Body></SOAP-ENV:Envelope>'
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
    def __init__(self, name, build, tools, seed, http_port, data_port, work, own_data_server=False):
        self.name = name
        self.port = http_port
        folder = os.path.join(work, name)
        os.makedirs(os.path.join(folder, "shell"))
        os.makedirs(os.path.join(folder, "tools"))
        os.symlink(os.path.join(build, "shell", "quarzel-svcw"), os.path.join(folder, "shell", "quarzel-svcw"))
        for tool in ("qz-loopback-server", "qz-seed-gen", "qz-settings"):
            source = build if own_data_server and tool == "qz-loopback-server" else tools
            os.symlink(os.path.join(source, "tools", tool), os.path.join(folder, "tools", tool))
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
        self.data_pid = next(p for p in children(self.run.pid) if command_name(p).startswith("qz-loopback"))

    def stop(self):
        if self.run.poll() is None:
            self.run.send_signal(signal.SIGTERM)  # scripts/run stops the service and its data server
            try:
                self.run.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.run.pid, signal.SIGKILL)


def ab_command(service, operation, concurrency, seconds, body_file, address=None):
    ns = namespace(operation)
    return (["ab", "-q", "-t", str(seconds), "-n", "100000000", "-c", str(concurrency), "-p", body_file,
             "-T", "text/xml; charset=utf-8", "-H", 'SOAPAction: "%s#%s"' % (ns, operation), "-A", "ABC:SECRET"] +
            (["-B", address] if address else []) + ["http://127.0.0.1:%d/%s" % (service.port, PORTS[operation])])


def ab_calls(port, operation, calls, concurrency, body_file, addresses=1):
    """`ab` making a number of calls, or one `ab` per client address at once
    (127.0.0.2 onwards) sharing the calls and the concurrency; stops the
    script on a failed call. Returns the answer's length."""
    ns = namespace(operation)
    runs = []
    for i in range(addresses):
        source = ["-B", "127.0.0.%d" % (2 + i)] if addresses > 1 else []
        runs.append(subprocess.Popen(
            ["ab", "-q", "-s", "600", "-n", str(max(calls // addresses, concurrency // addresses, 1)),
             "-c", str(max(1, concurrency // addresses)), *source, "-p", body_file,
             "-T", "text/xml; charset=utf-8", "-H", 'SOAPAction: "%s#%s"' % (ns, operation), "-A", "ABC:SECRET",
             "http://127.0.0.1:%d/%s" % (port, PORTS[operation])], stdout=subprocess.PIPE, text=True))
    size = 0
    for run in runs:
        out = run.communicate()[0]
        failed = re.search(r"Failed requests:\s+(\d+)", out)
        if run.returncode != 0 or not failed or failed.group(1) != "0" or "Non-2xx" in out:
            sys.exit("%s: failed calls:\n%s" % (operation, out))
        size = int(re.search(r"Document Length:\s+(\d+)", out).group(1))
    return size


def ab(service, operation, concurrency, seconds, body_file, addresses=1):
    """One run of `ab`, or of one `ab` per client address at once."""
    before = cpu_seconds(service.pid)
    load = os.getloadavg()[0]
    if addresses == 1:
        runs = [subprocess.Popen(ab_command(service, operation, concurrency, seconds, body_file),
                                 stdout=subprocess.PIPE, text=True)]
    else:
        runs = [subprocess.Popen(ab_command(service, operation, max(1, concurrency // addresses), seconds, body_file,
                                            "127.0.0.%d" % (2 + i)), stdout=subprocess.PIPE, text=True)
                for i in range(addresses)]
    outs = [r.communicate()[0] for r in runs]
    cpu = cpu_seconds(service.pid) - before
    field = lambda out, name: float(re.search(name + r":\s+([\d.]+)", out).group(1))
    calls = sum(field(out, "Complete requests") for out in outs)
    return {
        "rate": sum(field(out, "Requests per second") for out in outs),
        "calls": calls,
        "failed": sum(field(out, "Failed requests") + (field(out, "Non-2xx responses") if "Non-2xx responses" in out
                                                       else 0) for out in outs),
        "bytes": field(outs[0], "Document Length"),
        "cpu_ms": cpu * 1000 / calls if calls else 0.0,
        "load": load,
    }


def call(port, operation, parameters=""):
    """One SOAP call on a new connection: the answer's body."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        connection.request("POST", "/" + PORTS[operation], envelope(operation, parameters).encode(),
                           {"Content-Type": "text/xml; charset=utf-8",
                            "SOAPAction": '"%s#%s"' % (namespace(operation), operation),
                            "Authorization": "Basic QUJDOlNFQ1JFVA=="})  # ABC:SECRET
        answer = connection.getresponse()
        body = answer.read().decode("latin-1")
        if answer.status != 200 or "Fault" in body:
            raise RuntimeError("%s: %d %s" % (operation, answer.status, body[:300]))
        return body
    finally:
        connection.close()


def writes(service, concurrency, seconds, addresses=1):
    """Subjects created and deleted for `seconds` by `concurrency` clients:
    calls per second, and the processor time per call of the service and
    of its data server."""
    before = cpu_seconds(service.pid), cpu_seconds(service.data_pid)
    load = os.getloadavg()[0]
    counts = [0] * concurrency
    failures = []
    end = time.time() + seconds

    def client(i):
        n = 0
        while time.time() < end:
            try:
                body = call(service.port, "CreerMatiere",
                            '<ALibelle xsi:type="xsd:string">Banc %d %d %s</ALibelle>'
                            '<ACode xsi:type="xsd:string">B%d</ACode>' % (i, n, service.name, n))
                key = re.search(r"<return[^>]*>(\d+)</return>", body).group(1)
                call(service.port, "SupprimerMatiere",
                     '<AMatiere xsi:type="xsd:unsignedInt">%s</AMatiere>' % key)
                counts[i] += 2
            except Exception as e:  # noqa: BLE001 -- counted, the run goes on
                failures.append(str(e))
            n += 1

    started = time.time()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(concurrency)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.time() - started
    calls = sum(counts)
    cpu = cpu_seconds(service.pid) - before[0], cpu_seconds(service.data_pid) - before[1]
    return {
        "rate": calls / elapsed,
        "calls": calls,
        "failed": len(failures),
        "bytes": 0,
        "cpu_ms": cpu[0] * 1000 / calls if calls else 0.0,
        "data_cpu_ms": cpu[1] * 1000 / calls if calls else 0.0,
        "load": load,
        "first_failure": failures[0] if failures else "",
    }


def start_services(args, prefix, own_data_server=False):
    """The services of the builds NAME=BUILD_FOLDER of the command line, on
    ports from --port (their data servers from --port + 100), and the folder
    they run in; the tools of --tools or of the first build."""
    builds = [b.split("=", 1) for b in args.builds]
    tools = os.path.abspath(args.tools or builds[0][1])
    work = tempfile.mkdtemp(prefix=prefix)
    services = []
    try:
        for i, (name, build) in enumerate(builds):
            services.append(Service(name, os.path.abspath(build), tools, args.seed, args.port + i,
                                    args.port + 100 + i, work, own_data_server))
    except BaseException:
        for s in services:
            s.stop()
        raise
    return services, work


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", default="university")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--concurrency", default="1,4,16")
    parser.add_argument("--addresses", type=int, default=1, help="client addresses sharing the concurrency")
    parser.add_argument("--operations", default="TousLesCours,ToutesLesMatieres",
                        help="operations run with ab, or " + WRITES)
    parser.add_argument("--port", type=int, default=18400, help="first HTTP port; data ports from port+100")
    parser.add_argument("--tools", default=None, help="build folder of the tools (the first build's by default)")
    parser.add_argument("--own-data-server", action="store_true",
                        help="each service with the loopback data server of its own build (on the same base)")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_FOLDER")
    args = parser.parse_args()
    services, work = start_services(args, "frontal_ab-", args.own_data_server)
    try:
        results = {}
        for operation in args.operations.split(","):
            body_file = os.path.join(work, operation + ".xml")
            if operation == WRITES:
                measure = lambda s, c, seconds: writes(s, c, seconds)
            else:
                with open(body_file, "w") as f:
                    f.write(envelope(operation))
                measure = lambda s, c, seconds: ab(s, operation, c, seconds, body_file, args.addresses)
            for c in (int(x) for x in args.concurrency.split(",")):
                for s in services:  # warm-up
                    measure(s, c, 1)
                for r in range(args.rounds):
                    for s in services:
                        m = measure(s, c, args.seconds)
                        results.setdefault((operation, c, s.name), []).append(m)
                        print("%-18s c=%-3d %-10s round %d: %8.0f req/s  %.3f ms CPU/call%s  %8.0f bytes  "
                              "failed %d  load %.1f%s" % (operation, c, s.name, r + 1, m["rate"], m["cpu_ms"],
                                                          "  data server %.3f ms" % m["data_cpu_ms"]
                                                          if "data_cpu_ms" in m else "",
                                                          m["bytes"], m["failed"], m["load"],
                                                          "  " + m["first_failure"] if m.get("first_failure")
                                                          else ""), flush=True)
        print()
        print("| call, concurrency | " + " | ".join("%s req/s, CPU per call (ms)" % s.name for s in services) +
              " | " + " | ".join("%s / %s rate" % (s.name, services[0].name) for s in services[1:]) + " | load |")
        print("|---" * (2 + 2 * len(services) - 1) + "|")
        for (operation, c) in dict.fromkeys((k[0], k[1]) for k in results):
            runs = [results[(operation, c, s.name)] for s in services]
            cells = ["%s-%s, %.2f-%.2f" % (f"{min(m['rate'] for m in rs):,.0f}", f"{max(m['rate'] for m in rs):,.0f}",
                                           min(m["cpu_ms"] for m in rs), max(m["cpu_ms"] for m in rs)) +
                     (" (data server %.2f-%.2f)" % (min(m["data_cpu_ms"] for m in rs),
                                                    max(m["data_cpu_ms"] for m in rs)) if "data_cpu_ms" in rs[0] else "")
                     for rs in runs]
            ratios = []
            for rs in runs[1:]:
                rr = [b["rate"] / a["rate"] for a, b in zip(runs[0], rs)]
                ratios.append("%.2f-%.2f (median %.2f)" % (min(rr), max(rr), statistics.median(rr)))
            loads = [m["load"] for rs in runs for m in rs]
            print("| %s, c=%d%s | %s | %s | %.1f-%.1f |" % (operation, c, ", %d addresses" % args.addresses
                                                           if args.addresses > 1 else "", " | ".join(cells),
                                                           " | ".join(ratios), min(loads), max(loads)))
    finally:
        for s in services:
            s.stop()


if __name__ == "__main__":
    main()

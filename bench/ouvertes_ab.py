#!/usr/bin/env python3
"""What open connections cost the callers: builds of the web service side
by side, their callers' rate and the service's processor per call beside N
connections that are open and do little.

Each build's service is started as scripts/run starts it (a loopback data
server of its own on the demo sample, the service logged in and its base
loaded), with ConnexionsMaximum 20,000 and DelaiEnteteMs 60,000 written
by qz-settings beforehand (so that the open connections are neither at the
bound nor cut while measured; --bound writes another ConnexionsMaximum),
all with the tools (data server, settings) of the first build. Eight callers call Version back to back, `ab -c 1`
each, a new connection per call, each from an address of its own
(127.0.0.2 to 127.0.0.9). Beside them, N connections from ten addresses
of their own (127.0.1.1 to 127.0.1.10), of one shape:

- silent: connect and send nothing;
- keptalive: a POST without credentials (a 4-byte body), answered 401 and
  kept alive (10 s), asked again on a new connection once closed;
- trickle: a call's header without credentials declaring a body of
  100,000 bytes, then a body byte every 5 s (spread over the 5 s);
- late: connect, send one byte 0.9 s later, then nothing;

each re-opened at once when the service closes it. With --bound at or
below N, the silent ones are the silent re-openers at the bound: each
told 503 (or given up) re-opens at once and sends nothing again. For
every shape and N,
each build in turn (the order reversed from one cell to the next): the
callers call alone for the given seconds (once the service is quiet, the
connections of the run before gone), then the connections are opened
(the run begins once all of them are, a kept-alive one once answered), and
the callers call beside them as long. For each: the callers' calls per
second and its fraction of their rate alone (the two runs a few seconds
apart, so that a change of the machine's load weighs on both), the
service's processor time per call alone and beside them (all its threads,
/proc/<pid>/task/*/schedstat, over the run, the open connections' own work
included), the callers' time per call beside them (p50, p90 and the
longest, of every call of the eight, from `ab -g`: from its connect to its
answer's end), the service's resident memory alone and beside them
(/proc/<pid>/status VmRSS, once the connections are open), and the load
average.

    bench/ouvertes_ab.py [--seconds 5] [--counts 100,1000,5000,10000]
                         [--shapes silent,keptalive,trickle] [--bound 20000] [--log FILE]
                         NAME=BUILD_FOLDER NAME=BUILD_FOLDER ...

With --nginx, nginx (one worker) beside them as the anchor, taken as
another build: it answers the callers' calls with the service's answer to
Version, and a call without credentials with a 401 kept alive (10 s); it
has no bound of its own beside --bound (20,000 connections).

BUILD_FOLDER holds shell/quarzel-svcw (a release build); the first also
tools/qz-loopback-server and tools/qz-settings. The process raises its
limit of open descriptors to the hard one (10,000 connections need it
above 10,000; so does the service, which raises its own at its start).
Needs `ab` (Debian package apache2-utils).
"""
import argparse
import heapq
import os
import re
import resource
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frontal_ab  # noqa: E402 -- the envelope, the ab command and the processor reading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEY = "Software\\Ostral Logiciels\\Quarzel\\Vozevod are"


class Service:
    """A build's service with its own loopback data server, as scripts/run
    starts them, with the settings of the measurement."""

    def __init__(self, name, build, tools, http_port, data_port, work, bound, header_ms=60000):
        self.name = name
        self.port = http_port
        self.folder = os.path.join(work, name)
        config, machine = os.path.join(self.folder, "config"), os.path.join(self.folder, "machine")
        credentials, runtime = os.path.join(self.folder, "credentials"), os.path.join(self.folder, "run")
        for d in (config, machine, credentials, runtime):
            os.makedirs(d)
        os.chmod(credentials, 0o700)
        with open(os.path.join(credentials, "login"), "w") as f:
            f.write("3 ABCSECRET\n")
        os.chmod(os.path.join(credentials, "login"), 0o600)
        env = dict(os.environ, QZ_SETTINGS_USER_DIR=config, QZ_SETTINGS_MACHINE_DIR=machine)
        settings = os.path.join(tools, "tools", "qz-settings")
        written = [
            (KEY + "\\Connexion", "Derniere Sauvegarde", "--string", time.strftime("%Y-%m-%dT%H:%M:%S")),
            (KEY + "\\Connexion", "Adresse IP du Serveur", "--string", "127.0.0.1"),
            (KEY + "\\Connexion", "Port TCP du Serveur", "--string", str(data_port)),
            (KEY + "\\Connexion", "Mode Connexion Serveur", "--int", "2"),
            (KEY, "AdresseIp", "--string", "127.0.0.1"),
            (KEY, "PortIp", "--int", str(http_port)),
            (KEY, "ConnexionsMaximum", "--int", str(bound))]
        if header_ms is not None:  # None: the default
            written.append((KEY, "DelaiEnteteMs", "--int", str(header_ms)))
        for path, value_name, kind, value in written:
            subprocess.run([settings, "--user", path, value_name, kind, value], env=env, check=True)
        self.log = open(os.path.join(work, name + ".log"), "w+")
        self.data = subprocess.Popen([os.path.join(tools, "tools", "qz-loopback-server"), "--port", str(data_port),
                                      "--seed", os.path.join(ROOT, "tools", "loopback", "demo.seed")],
                                     stdout=self.log, stderr=subprocess.STDOUT)
        wait_accepts(data_port, self.data, self.log)
        self.service = subprocess.Popen([os.path.join(build, "shell", "quarzel-svcw"), "DEMO", "-svc"],
                                        env=dict(env, CREDENTIALS_DIRECTORY=credentials, RUNTIME_DIRECTORY=runtime),
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.service.pid
        wait_accepts(http_port, self.service, self.log)
        frontal_ab.call(http_port, "Version")  # logged in, its base loaded

    def cpu(self):
        return frontal_ab.cpu_seconds(self.pid)

    def rss(self):
        return resident(self.pid)

    def stop(self):
        for p in (self.service, self.data):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(30)
                except subprocess.TimeoutExpired:
                    p.kill()


class Nginx:
    """The anchor: nginx, one worker, answering the callers' POST with the
    service's answer to Version from its configuration, a POST without
    credentials with a 401 kept alive, the same time limits for a header
    (60 s) and between requests (10 s)."""

    def __init__(self, port, work, answer):
        self.name = "nginx"
        self.port = port
        folder = os.path.join(work, "nginx")
        os.makedirs(folder)
        answer = answer.replace("\\", "\\\\").replace('"', '\\"')
        with open(os.path.join(folder, "nginx.conf"), "w") as f:
            f.write("""daemon off;
worker_processes 1;
worker_rlimit_nofile 20000;
pid %(folder)s/nginx.pid;
error_log %(folder)s/error.log;
events { worker_connections 20000; }
http {
    access_log off;
    client_body_temp_path %(folder)s;
    proxy_temp_path %(folder)s;
    fastcgi_temp_path %(folder)s;
    uwsgi_temp_path %(folder)s;
    scgi_temp_path %(folder)s;
    client_header_timeout 60s;
    keepalive_timeout 10s;
    default_type text/xml;
    server {
        listen 127.0.0.1:%(port)d;
        location / {
            if ($http_authorization = "") { return 401; }
            return 200 "%(answer)s";
        }
    }
}
""" % {"folder": folder, "port": port, "answer": answer})
        self.log = open(os.path.join(work, "nginx.log"), "w+")
        self.process = subprocess.Popen(["nginx", "-c", os.path.join(folder, "nginx.conf"), "-p", folder],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        wait_accepts(port, self.process, self.log)

    def cpu(self):
        return sum(frontal_ab.cpu_seconds(p) for p in [self.pid] + frontal_ab.children(self.pid))

    def rss(self):
        return sum(resident(p) for p in [self.pid] + frontal_ab.children(self.pid))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()


def resident(pid):
    """A process's resident memory, in KiB (VmRSS)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def wait_accepts(port, process, log):
    deadline = time.time() + 600
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            pass
        if process.poll() is not None or time.time() > deadline:
            log.seek(0)
            sys.exit("a program did not start:\n" + log.read())
        time.sleep(0.05)


class Holders:
    """N open connections of one shape to a port, kept open (re-opened when
    closed) by a thread of their own until stop()."""

    HEADER_401 = ("POST /Admin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                  "SOAPAction: a\r\nContent-Length: 4\r\n\r\n<v/>").encode()
    HEADER_TRICKLE = ("POST /Admin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                      "SOAPAction: a\r\nContent-Length: 100000\r\n\r\n").encode()

    def __init__(self, port, shape, count):
        self.port, self.shape, self.count = port, shape, count
        self.selector = selectors.DefaultSelector()
        self.reopened = 0
        self.answers = 0
        self.running = True
        self.trickling = {}  # trickle: the open sockets, by their file number
        self.due = []  # trickle: (when its next body byte goes, file number, socket), earliest first
        for i in range(count):
            self.open(i)
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def open(self, i):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.bind(("127.0.1.%d" % (1 + i % 10), 0))
        s.connect(("127.0.0.1", self.port))
        s.setblocking(False)
        if self.shape == "keptalive":
            s.send(self.HEADER_401)
        elif self.shape == "trickle":
            s.send(self.HEADER_TRICKLE)
            self.trickling[s.fileno()] = s
            heapq.heappush(self.due, (time.monotonic() + 5.0 * (i % 1000) / 1000, s.fileno(), s))
        elif self.shape == "late":
            self.trickling[s.fileno()] = s
            heapq.heappush(self.due, (time.monotonic() + 0.9, s.fileno(), s))
        self.selector.register(s, selectors.EVENT_READ, i)

    def close(self, s):
        self.selector.unregister(s)
        self.trickling.pop(s.fileno(), None)
        s.close()

    def loop(self):
        while self.running:
            for key, _ in self.selector.select(0.01):
                s, i = key.fileobj, key.data
                try:
                    data = s.recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError:
                    data = b""
                if data:
                    self.answers += data.count(b"HTTP/1.")
                    continue
                self.close(s)
                if self.running:
                    self.reopened += 1
                    self.open(i)
            now = time.monotonic()
            while self.due and self.due[0][0] <= now:
                when, fd, s = heapq.heappop(self.due)
                if self.trickling.get(fd) is not s:
                    continue  # closed since
                try:
                    s.send(b"P" if self.shape == "late" else b"x")
                except OSError:
                    pass
                if self.shape == "trickle":
                    heapq.heappush(self.due, (when + 5.0, fd, s))

    def settle(self):
        """Once the service has every connection (a kept-alive one its 401)."""
        deadline = time.time() + 120
        while self.shape == "keptalive" and self.answers < self.count and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(1)

    def stop(self):
        self.running = False
        self.thread.join()
        for key in list(self.selector.get_map().values()):
            self.close(key.fileobj)


def quiet(service):
    """Once the service has done with the connections of the run before
    (their ends, the 401s they were owed): under a tenth of a processor
    over half a second, or two minutes."""
    deadline = time.time() + 120
    while time.time() < deadline:
        before = service.cpu()
        time.sleep(0.5)
        if service.cpu() - before < 0.05:
            return


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    return sorted_values[min(len(sorted_values) - 1, int(len(sorted_values) * p / 100))]


def callers(service, seconds, body_file, work):
    before = service.cpu()
    load = os.getloadavg()[0]
    times = [os.path.join(work, "times-%d.tsv" % i) for i in range(8)]
    commands = [frontal_ab.ab_command(service, "Version", 1, seconds, body_file, "127.0.0.%d" % (2 + i))
                for i in range(8)]
    # Each call's times (`-g`, before the URL): its total in ms, the fifth.
    runs = [subprocess.Popen(c[:-1] + ["-g", t, c[-1]], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            for c, t in zip(commands, times)]
    outs = [r.communicate()[0] for r in runs]
    cpu = service.cpu() - before
    totals = []
    for t in times:
        try:
            with open(t) as f:
                next(f, None)  # the heading
                totals += [float(line.split("\t")[4]) for line in f if line.strip()]
            os.remove(t)
        except (OSError, IndexError, ValueError):
            pass
    totals.sort()

    def field(out, name):
        m = re.search(name + r":\s+([\d.]+)", out)
        return float(m.group(1)) if m else 0.0

    calls = sum(field(out, "Complete requests") for out in outs)
    return {
        "rate": sum(field(out, "Requests per second") for out in outs),
        "calls": calls,
        "failed": sum(field(out, "Failed requests") + field(out, "Non-2xx responses") for out in outs),
        "cpu_us": cpu * 1e6 / calls if calls else float("nan"),
        "p50": percentile(totals, 50),
        "p90": percentile(totals, 90),
        "max": totals[-1] if totals else float("nan"),
        "load": load,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--counts", default="100,1000,5000,10000")
    parser.add_argument("--shapes", default="silent,keptalive,trickle")
    parser.add_argument("--port", type=int, default=18600, help="first HTTP port; data ports from port+100")
    parser.add_argument("--log", default=None, help="each run's figures appended to this file too")
    parser.add_argument("--nginx", action="store_true", help="nginx beside the builds, as the anchor")
    parser.add_argument("--bound", type=int, default=20000, help="the services' ConnexionsMaximum")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_FOLDER")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    counts = [int(n) for n in args.counts.split(",")]
    builds = [b.split("=", 1) for b in args.builds]
    tools = os.path.abspath(builds[0][1])
    work = tempfile.mkdtemp(prefix="ouvertes_ab-")
    services = []
    log = open(args.log, "a") if args.log else None
    try:
        for i, (name, build) in enumerate(builds):
            services.append(Service(name, os.path.abspath(build), tools, args.port + i, args.port + 100 + i, work,
                                    args.bound))
        if args.nginx:
            answer = frontal_ab.call(services[0].port, "Version")
            services.append(Nginx(args.port + 50, work, answer))
        body_file = os.path.join(work, "Version.xml")
        with open(body_file, "w") as f:
            f.write(frontal_ab.envelope("Version"))
        results = {}
        started = time.time()
        k = 0
        shapes = args.shapes.split(",")
        counts = [n for n in counts if n > 0]
        for shape in shapes:
            for n in counts:
                order = services if k % 2 == 0 else list(reversed(services))
                k += 1
                for s in order:
                    quiet(s)
                    alone = callers(s, args.seconds, body_file, work)
                    alone["rss"] = s.rss()
                    holders = Holders(s.port, shape, n)
                    holders.settle()
                    rss = s.rss()
                    r = callers(s, args.seconds, body_file, work)
                    r["rss"] = rss
                    r["reopened"] = holders.reopened
                    holders.stop()
                    r["alone"] = alone
                    r["share"] = r["rate"] / alone["rate"] if alone["rate"] else float("nan")
                    results[(shape, n, s.name)] = r
                    line = ("[%4.0f s] %s N=%d %s: alone %.0f calls/s, %.0f us a call; beside %.0f calls/s (%.2f of "
                            "alone), %.0f us a call; a call beside p50 %.0f ms, p90 %.0f ms, max %.0f ms (alone p90 "
                            "%.0f ms); resident %d KiB alone, %d KiB beside; %d failed, load %.1f, %d re-opened"
                            % (time.time() - started, shape, n, s.name, alone["rate"], alone["cpu_us"], r["rate"],
                               r["share"], r["cpu_us"], r["p50"], r["p90"], r["max"], alone["p90"], alone["rss"],
                               r["rss"], alone["failed"] + r["failed"], r["load"], r["reopened"]))
                    print(line, file=sys.stderr, flush=True)
                    if log:
                        log.write(line + "\n")
                        log.flush()
        print("\n%d cells in %.0f s\n" % (len(results), time.time() - started))
        def table(heading, cell):
            print("| Shape | N | " + " | ".join(heading(s) for s in services) + " |")
            print("|---|---|" + "---|" * len(services))
            for shape in shapes:
                for n in counts:
                    cells = [cell(results[(shape, n, s.name)]) for s in services]
                    print("| %s | %s | " % (shape, "{:,}".format(n)) + " | ".join(cells) + " |")

        table(lambda s: "%s: share; us a call alone / beside" % s.name,
              lambda r: "%.2f; %.0f / %.0f" % (r["share"], r["alone"]["cpu_us"], r["cpu_us"]))
        print("\nA call beside them, ms: p50 / p90 / longest; resident memory alone / beside, MiB (bound %s)\n"
              % "{:,}".format(args.bound))
        table(lambda s: s.name,
              lambda r: "%.0f / %.0f / %.0f; %.1f / %.1f" % (r["p50"], r["p90"], r["max"],
                                                           r["alone"]["rss"] / 1024, r["rss"] / 1024))
    finally:
        for s in services:
            s.stop()
        if log:
            log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

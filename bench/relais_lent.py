#!/usr/bin/env python3
"""SOAP toolkits uploading through a slow relay, at a small bound beside
callers: is a request that comes at the pace, cut as a slow link cuts it,
answered?

For each bound, the release service is started as bench/ouvertes_ab.py
starts it (a loopback data server of its own on the demo sample, the
service logged in and its base loaded), with ConnexionsMaximum set to the
bound and every other setting at its default. Then:

- the toolkits (zeep, suds: each in a process of its own under
  --toolkit-python, where they are installed) load the WSDL and the
  subjects' keys straight from the service, before anything else runs;
- the callers: as many threads as the bound (or --callers), so that the
  bound is reached beside them, calling Version back to back, each call
  on a new connection (from an address of its own, 127.0.0.2 on), the
  connection closed once its answer is read; counted by status;
- the relay: a local port whose connections it forwards to the service,
  the client's bytes in one part a second of --rate bytes (the first part
  --first-part ms after the client's first bytes came, 20 unless told, the
  next ones a second apart from it), the service's bytes to the client as
  they come. Each part is sent at its time, whatever the service read of
  the ones before; how late it went (its own lateness: when it was sent,
  less when it was due) is printed for each connection, and how long its
  client took from its connection to its first bytes (the relay connects
  to the service as it accepts the client).

Each try is one call of LibellesTableauDeMatieres (PortMatieres: the
labels of an array of subject keys, a read) through the relay, its array
as long as makes the SOAP envelope about --body bytes (the demo's keys
taken again and again), on a new connection. Recorded: what the toolkit
said (the answer, a SOAP fault's text, an HTTP status), the time it took,
and what the relay saw of each of its connections (the request's bytes,
the parts and their lateness, the answer's status line and its text when
it is not 200). suds sends its request without credentials first and
again with them once told 401 (HTTP Basic on challenge): two connections
through the relay for one call.

For each bound, rate and toolkit (--tries a round, the toolkits and the
rates in turn, over --rounds): answered / fault / 503 / other, the time
of a call (median, longest), the relay's longest lateness, the callers'
calls a second and their calls not answered 200 meanwhile, the load
average.

    bench/relais_lent.py [--bounds 3,10] [--rates 520,480] [--toolkits zeep,suds]
                         [--tries 12] [--rounds 1] [--callers N] [--body 3000] [--first-part 20]
                         [--log FILE] BUILD_FOLDER

BUILD_FOLDER holds shell/quarzel-svcw, tools/qz-loopback-server and
tools/qz-settings (a release build).
"""
import argparse
import json
import multiprocessing
import os
import queue
import re
import selectors
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STATUS = re.compile(rb"^HTTP/1\.[01] (\d{3})[^\r\n]*")


# ---------------------------------------------------------------- the relay

class Forward:
    """One client's connection through the relay and its own to the service."""

    def __init__(self, client, service_port, first_part):
        self.client = client
        self.first_part = first_part
        self.service = socket.create_connection(("127.0.0.1", service_port))
        self.service.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.opened = time.monotonic()
        self.up = bytearray()  # the client's bytes not sent yet
        self.first = None  # when the client's first bytes came
        self.part = 0  # the next part's number
        self.parts = []  # (bytes, lateness in ms) of each part sent
        self.up_bytes = 0
        self.client_eof = self.service_eof = self.service_gone = False
        self.closing = None  # when the service's write side was shut down
        self.down = bytearray()  # the service's bytes, kept to read the answer
        self.answer_at = None  # the answer's first byte, after the first part's due time

    def due(self):
        return None if self.first is None or not self.up else self.first + self.first_part + self.part

    def record(self):
        status = STATUS.match(bytes(self.down))
        text = ""
        if status and status.group(1) != b"200":
            text = bytes(self.down).split(b"\r\n\r\n", 1)[-1][:200].decode("cp1252", "replace").strip()
        late = [ms for _, ms in self.parts]
        return {"up": self.up_bytes, "parts": len(self.parts), "sizes": [n for n, _ in self.parts],
                "late": late, "late_max": max(late) if late else 0.0,
                "status": status.group(0).decode("latin-1") if status else "(no answer)", "text": text,
                "first_after": (self.first - self.opened) * 1000 if self.first is not None else None,
                "answer_after": self.answer_at}


def relay_main(listen, service_port, rate, first_part, records, open_count):
    """The relay's process: forwards until killed; puts each connection's
    record in `records` once both sides ended."""
    selector = selectors.DefaultSelector()
    selector.register(listen, selectors.EVENT_READ, None)
    forwards = []

    def end(f):
        for s in (f.client, f.service):
            try:
                selector.unregister(s)
            except (KeyError, ValueError):
                pass
            s.close()
        forwards.remove(f)
        records.put(f.record())
        open_count.value = len(forwards)

    while True:
        now = time.monotonic()
        dues = [d for d in (f.due() for f in forwards) if d is not None]
        timeout = max(0.0, min(dues) - now) if dues else 0.5
        for key, _ in selector.select(timeout):
            f, side = key.data if key.data else (None, None)
            if f is None:
                client, _ = listen.accept()
                client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                f = Forward(client, service_port, first_part)
                forwards.append(f)
                open_count.value = len(forwards)
                selector.register(client, selectors.EVENT_READ, (f, "client"))
                selector.register(f.service, selectors.EVENT_READ, (f, "service"))
                continue
            if f not in forwards:
                continue
            try:
                data = key.fileobj.recv(65536)
            except OSError:
                data = b""
            if side == "client":
                if data:
                    if f.first is None:
                        f.first = time.monotonic()
                    f.up += data
                    f.up_bytes += len(data)
                else:
                    f.client_eof = True
                    selector.unregister(f.client)
            else:
                if data:
                    if f.answer_at is None and f.first is not None:
                        f.answer_at = time.monotonic() - (f.first + f.first_part)
                    f.down += data
                    try:
                        f.client.sendall(data)
                    except OSError:
                        pass
                else:
                    f.service_eof = True
                    selector.unregister(f.service)
                    try:
                        f.client.shutdown(socket.SHUT_WR)
                    except OSError:
                        pass
        now = time.monotonic()
        for f in list(forwards):
            d = f.due()
            if d is not None and d <= now and not f.service_gone:
                chunk = bytes(f.up[:rate])
                del f.up[:rate]
                sent = time.monotonic()
                try:
                    f.service.sendall(chunk)
                except OSError:
                    f.service_gone = True
                    f.up.clear()
                f.parts.append((len(chunk), (sent - d) * 1000))
                f.part += 1
            if f.client_eof and (f.service_eof or f.service_gone):
                end(f)
            elif f.client_eof and not f.up and f.closing is None:
                f.closing = now
                try:
                    f.service.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
            elif f.closing is not None and now - f.closing > 10:
                end(f)  # hang guard: the service never closed


# -------------------------------------------------------------- the callers

def callers_main(port, count, counters, stop):
    """`count` threads calling Version back to back, each call on a new
    connection; counters: answered 200, 503, other status, no answer."""
    import frontal_ab
    body = frontal_ab.envelope("Version").encode()
    request = (("POST /Admin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                "SOAPAction: \"%s#Version\"\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\n"
                "Content-Length: %d\r\n\r\n") % (frontal_ab.namespace("Version"), len(body))).encode() + body

    def one(address):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            s.settimeout(30)
            s.bind((address, 0))
            s.connect(("127.0.0.1", port))
            s.sendall(request)
            got = b""
            while b"\r\n\r\n" not in got:
                data = s.recv(65536)
                if not data:
                    break
                got += data
            head, _, rest = got.partition(b"\r\n\r\n")
            status = STATUS.match(head)
            if not status:
                return 3
            length = re.search(rb"(?im)^content-length:\s*(\d+)", head)
            need = int(length.group(1)) if length else None
            while need is None or len(rest) < need:
                data = s.recv(65536)
                if not data:
                    break
                rest += data
            code = status.group(1)
            return 0 if code == b"200" else 1 if code == b"503" else 2
        except OSError:
            return 3
        finally:
            s.close()

    def loop(i):
        address = "127.0.0.%d" % (2 + i)
        while not stop.is_set():
            k = one(address)
            with counters.get_lock():
                counters[k] += 1

    threads = [threading.Thread(target=loop, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


# ------------------------------------------------------------ the toolkits

ENCODING_NS = "http://schemas.xmlsoap.org/soap/encoding"
TYPES_NS = "{http://www.ostral-logiciels.fr/quarzel/QzSvcWTypes}"
OPERATION = "LibellesTableauDeMatieres"


def driver_main():
    """A toolkit's process (run under --toolkit-python): reads its job as a
    JSON line, loads the WSDL and the keys straight from the service, then
    for each line "try" makes one call through the relay and prints its
    outcome as a JSON line."""
    import warnings
    warnings.filterwarnings("ignore", "Basic Auth Realm was unquoted")  # urllib, at suds' 401
    job = json.loads(sys.stdin.readline())
    with open(job["schema"], "rb") as f:
        schema = f.read()
    direct = "http://127.0.0.1:%d" % job["port"]
    relayed = "http://127.0.0.1:%d/Matieres" % job["relay"]
    if job["toolkit"] == "zeep":
        import requests
        import zeep
        from lxml import etree
        from zeep.transports import Transport

        class LocalTransport(Transport):
            def load(self, address):
                return schema if address.startswith(ENCODING_NS) else super().load(address)

        session = requests.Session()
        session.auth = ("ABC", "SECRET")
        client = zeep.Client(direct + "/wsdl", transport=LocalTransport(session=session, operation_timeout=90))
        port = client.wsdl.services["QzSvcWDonnees"].ports["PortMatieres"]
        keys = [k for k in client.bind("QzSvcWDonnees", "PortMatieres").ToutesLesMatieres() if k]
        service = client.create_service(port.binding.name, relayed)

        def size(n):
            return len(etree.tostring(client.create_message(service, OPERATION, ATableau=many(n))))

        def call(n):
            try:
                answer = getattr(service, OPERATION)(ATableau=many(n))
                return {"outcome": "answer", "detail": "%d labels" % len(answer)}
            except zeep.exceptions.Fault as fault:
                return {"outcome": "fault", "detail": fault.message}
            except zeep.exceptions.TransportError as e:
                return {"outcome": str(e.status_code),
                        "detail": (e.content or b"")[:200].decode("cp1252", "replace")}
            finally:
                session.close()  # the next try on a new connection
    else:
        from suds import WebFault
        from suds.client import Client
        from suds.transport.https import HttpAuthenticated
        import io

        class LocalTransport(HttpAuthenticated):
            def open(self, request):
                if request.url.startswith(ENCODING_NS):
                    return io.BytesIO(schema)
                return HttpAuthenticated.open(self, request)

        client = Client(direct + "/wsdl", transport=LocalTransport(username="ABC", password="SECRET"), cache=None)
        client.set_options(service="QzSvcWDonnees", port="PortMatieres")
        keys = client.service.ToutesLesMatieres()
        keys = [k for k in (keys if isinstance(keys, list) else keys.item) if k]
        client.set_options(location=relayed)

        def size(n):
            client.set_options(nosend=True)
            try:
                return len(getattr(client.service, OPERATION)(many(n)).envelope)
            finally:
                client.set_options(nosend=False)

        def call(n):
            try:
                answer = getattr(client.service, OPERATION)(many(n))
                items = answer if isinstance(answer, list) else getattr(answer, "item", []) if answer else []
                return {"outcome": "answer", "detail": "%d labels" % len(items)}
            except WebFault as fault:
                return {"outcome": "fault", "detail": fault.fault.faultstring}
            except Exception as e:  # suds: Exception((status, reason)) for another status
                a = e.args[0] if e.args else None
                if isinstance(a, tuple) and a and isinstance(a[0], int):
                    return {"outcome": str(a[0]), "detail": str(a[1])[:200]}
                return {"outcome": "other", "detail": repr(e)[:200]}

    def many(n):
        return [keys[i % len(keys)] for i in range(n)]

    n = 1
    while size(n) < job["body"]:
        n += 1
    print(json.dumps({"keys": n, "envelope": size(n)}), flush=True)
    for line in sys.stdin:
        started = time.monotonic()
        try:
            r = call(n)
        except Exception as e:
            r = {"outcome": "other", "detail": repr(e)[:200]}
        r["seconds"] = time.monotonic() - started
        print(json.dumps(r, ensure_ascii=True), flush=True)


class Toolkit:
    def __init__(self, name, python, service_port, relay_port, body):
        env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
        self.name = name
        self.process = subprocess.Popen([python, os.path.abspath(__file__), "--driver"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, env=env)
        self.process.stdin.write(json.dumps({"toolkit": name, "port": service_port, "relay": relay_port,
                                             "body": body,
                                             "schema": os.path.join(ROOT, "docs", "soap-encoding.xsd")}) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            sys.exit("the %s driver did not start" % name)
        self.ready = json.loads(line)

    def call(self):
        self.process.stdin.write("try\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def stop(self):
        self.process.stdin.close()
        self.process.wait(30)


# ------------------------------------------------------------------ the run

def main():
    if sys.argv[1:2] == ["--driver"]:
        return driver_main()
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bounds", default="3,10")
    parser.add_argument("--rates", default="520,480", help="the relay's bytes a second, client to service")
    parser.add_argument("--toolkits", default="zeep,suds")
    parser.add_argument("--tries", type=int, default=12, help="tries a round, for each toolkit and rate")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--first-part", type=float, default=20,
                        help="ms from the client's first bytes to the first part")
    parser.add_argument("--callers", type=int, default=None, help="as many as the bound unless told")
    parser.add_argument("--body", type=int, default=3000, help="the SOAP envelope's bytes, about")
    parser.add_argument("--toolkit-python", default="/usr/bin/python3")
    parser.add_argument("--port", type=int, default=18900, help="the service's port; its data server's +100, "
                                                                 "the relay's +50")
    parser.add_argument("--log", default=None, help="each try appended to this file too")
    parser.add_argument("build")
    args = parser.parse_args()
    import ouvertes_ab  # the service as scripts/run starts it

    bounds = [int(b) for b in args.bounds.split(",")]
    rates = [int(r) for r in args.rates.split(",")]
    toolkits = args.toolkits.split(",")
    build = os.path.abspath(args.build)
    log = open(args.log, "a") if args.log else None
    results = {}  # (bound, rate, toolkit): {"tries": [...], "calls": [200, 503, other, none], "seconds", "loads"}
    started = time.time()

    def say(line):
        print(line, file=sys.stderr, flush=True)
        if log:
            log.write(line + "\n")
            log.flush()

    for bound in bounds:
        work = tempfile.mkdtemp(prefix="relais_lent-")
        service = relay = callers = None
        drivers = {}
        try:
            service = ouvertes_ab.Service("b%d" % bound, build, build, args.port, args.port + 100, work, bound,
                                          header_ms=None)
            listen = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listen.bind(("127.0.0.1", args.port + 50))
            listen.listen(64)
            for name in toolkits:
                drivers[name] = Toolkit(name, args.toolkit_python, args.port, args.port + 50, args.body)
                say("%s: %d keys, an envelope of %d bytes" % (name, drivers[name].ready["keys"],
                                                              drivers[name].ready["envelope"]))
            counters = multiprocessing.Array("q", 4)
            stop = multiprocessing.Event()
            callers = multiprocessing.Process(target=callers_main,
                                              args=(args.port, args.callers or bound, counters, stop))
            callers.start()
            time.sleep(1)
            for rnd in range(args.rounds):
                for i, rate in enumerate(rates):
                    records = multiprocessing.Queue()
                    open_count = multiprocessing.Value("i", 0)
                    relay = multiprocessing.Process(target=relay_main,
                                                    args=(listen, args.port, rate, args.first_part / 1000, records,
                                                          open_count))
                    relay.start()
                    order = toolkits if (rnd + i) % 2 == 0 else list(reversed(toolkits))
                    for name in order:
                        cell = results.setdefault((bound, rate, name), {"tries": [], "calls": [0] * 4,
                                                                         "seconds": 0.0, "loads": [],
                                                                         "callers": args.callers or bound})
                        cell["loads"].append(os.getloadavg()[0])
                        before, t0 = list(counters), time.monotonic()
                        for k in range(args.tries):
                            r = drivers[name].call()
                            guard = time.monotonic() + 20
                            while open_count.value and time.monotonic() < guard:
                                time.sleep(0.01)  # the relay's connections of this try ended
                            r["relay"] = []
                            while True:
                                try:
                                    r["relay"].append(records.get(timeout=0.2))
                                except queue.Empty:
                                    break
                            cell["tries"].append(r)
                            say("[%4.0f s, load %.1f] bound %d, %d B/s, %s, try %d: %s (%s) in %.2f s; relay: %s" % (
                                time.time() - started, os.getloadavg()[0], bound, rate, name, k + 1, r["outcome"],
                                r["detail"], r["seconds"], "; ".join(
                                    "%d B (first bytes %s ms after connecting) in %d parts %s, late %s ms "
                                    "(max %.1f), %s%s, answer %s s after the first part" % (
                                        c["up"], "%.1f" % c["first_after"] if c["first_after"] is not None else "-",
                                        c["parts"], c["sizes"], ",".join("%.1f" % x for x in c["late"]),
                                        c["late_max"], c["status"], (" \"%s\"" % c["text"]) if c["text"] else "",
                                        "%.2f" % c["answer_after"] if c["answer_after"] is not None else "-")
                                    for c in r["relay"])))
                        after = list(counters)
                        cell["calls"] = [a + (x - b) for a, x, b in zip(cell["calls"], after, before)]
                        cell["seconds"] += time.monotonic() - t0
                        cell["loads"].append(os.getloadavg()[0])
                    relay.kill()
                    relay.join()
        finally:
            if callers:
                stop.set()
                callers.join(60)
            if relay and relay.is_alive():
                relay.kill()
            for d in drivers.values():
                d.stop()
            if service:
                service.stop()
            shutil.rmtree(work, ignore_errors=True)

    print("\n%d tries in %.0f s\n" % (sum(len(c["tries"]) for c in results.values()), time.time() - started))
    print("| Bound | Rate (B/s) | Toolkit | Answered | Fault | 503 | Other | Call (s): median, longest "
          "| Relay's latest part (ms) | Callers: how many, calls/s, not 200 | Load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for bound in bounds:
        for rate in rates:
            for name in toolkits:
                c = results.get((bound, rate, name))
                if not c:
                    continue
                t = c["tries"]
                seconds = [x["seconds"] for x in t]
                late = max((r["late_max"] for x in t for r in x["relay"]), default=0.0)
                n503 = sum(x["outcome"] == "503" for x in t)
                other = len(t) - n503 - sum(x["outcome"] in ("answer", "fault") for x in t)
                print("| %d | %d | %s | %d/%d | %d | %d | %d | %.2f, %.2f | %.1f | %d, %.0f, %d | %.1f-%.1f |" % (
                    bound, rate, name, sum(x["outcome"] == "answer" for x in t), len(t),
                    sum(x["outcome"] == "fault" for x in t), n503, other, statistics.median(seconds),
                    max(seconds), late, c["callers"], c["calls"][0] / c["seconds"], sum(c["calls"][1:]),
                    min(c["loads"]),
                    max(c["loads"])))
    if log:
        log.close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Slow clients at the bound of open connections, beside good callers.

    clients_lents.py PORT KIND COUNT SECONDS [REOPEN]

Opens COUNT connections to the web service on 127.0.0.1:PORT, bound to the
ten addresses 127.0.0.2 .. 127.0.0.11, each sending one byte a second:
KIND "header" sends a Version call's header a byte at a time, "body" sends
a header without SOAPAction at once (answered 501 at once: the connection
lingers after its answer) and then a 100,000-byte body a byte at a time,
"callbody" the same with the Version call's SOAPAction (the body is read).
KIND "burst" sends the Version call's header with a 1 MiB body's length,
64 KiB of the body at once, then 1 KiB every 4.5 s (under half the pace);
"burstsilent" the same header and 63 KiB of the request at once, then
nothing. A slow connection the server closes (or answers 503) is opened
again: once a second with REOPEN "tick" (the default), or as soon as it is
seen closed, every 50 ms, with "prompt". Every second three good callers call Version
(ABC / SECRET): one sending its request at once, one sending the request
line, 200 ms of silence, then the rest (both from 127.0.0.1), and one
sending at once from 127.0.0.77. Prints how many good calls got 200 and
what the others got. Needs the service running (scripts/run).
"""
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
KIND = sys.argv[2]
COUNT = int(sys.argv[3])
SECONDS = float(sys.argv[4])
REOPEN = sys.argv[5] if len(sys.argv) > 5 else "tick"
NS = "urn:QzSvcWAdmin-PortAdmin"
BODY = ('<E:Envelope xmlns:E="http://schemas.xmlsoap.org/soap/envelope/"><E:Body>'
        '<Version xmlns="%s"></Version></E:Body></E:Envelope>' % NS).encode()
HEAD = ("POST /PortAdmin HTTP/1.1\r\nHost: h\r\nAuthorization: Basic QUJDOlNFQ1JFVA==\r\n"
        "Content-Type: text/xml\r\n")
CALL = (HEAD + 'SOAPAction: "%s#Version"\r\nContent-Length: %d\r\n\r\n' % (NS, len(BODY))).encode() + BODY
SLOW_BODY = b"x" * 100000
BURST_LENGTH = 1024 * 1024


class Slow:
    def __init__(self, i):
        self.i = i
        self.open()

    def open(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.%d" % (2 + self.i % 10), 0))
        self.sock.connect(("127.0.0.1", PORT))
        self.sock.setblocking(False)
        self.pos = 0
        self.pending = b""
        self.next_part = time.time() + 4.5
        if KIND in ("body", "callbody"):
            action = 'SOAPAction: "%s#Version"\r\n' % NS if KIND == "callbody" else ""
            self.sock.send((HEAD + action + "Content-Length: %d\r\n\r\n" % len(SLOW_BODY)).encode())
        elif KIND in ("burst", "burstsilent"):
            head = (HEAD + 'SOAPAction: "%s#Version"\r\nContent-Length: %d\r\n\r\n'
                    % (NS, BURST_LENGTH)).encode()
            self.pending = head + b"x" * (64 * 1024 if KIND == "burst" else 63 * 1024 - len(head))
            self.flush()

    def flush(self):
        # What the socket takes now; the rest at the next turn (every 50 ms).
        if KIND == "burst" and time.time() >= self.next_part:
            self.next_part += 4.5
            self.pending += b"x" * 1024
        try:
            while self.pending:
                self.pending = self.pending[self.sock.send(self.pending):]
        except (BlockingIOError, OSError):
            pass

    def closed(self):
        try:
            data = self.sock.recv(4096)
            return data == b"" or data.startswith(b"HTTP/1.1 503")
        except BlockingIOError:
            return False
        except OSError:
            return True

    def reopen_if_closed(self, stats):
        if self.closed():
            self.sock.close()
            self.open()
            stats["reopened"] += 1

    def tick(self):
        if KIND in ("burst", "burstsilent"):
            return
        data = CALL if KIND == "header" else SLOW_BODY
        try:
            self.sock.send(data[self.pos:self.pos + 1])
            self.pos += 1
        except OSError:
            pass


good = []


def good_call(t0, split, source):
    at = round(time.time() - t0, 1)
    try:
        c = socket.socket()
        c.bind((source, 0))
        c.settimeout(30)
        c.connect(("127.0.0.1", PORT))
        if split:
            line = CALL.index(b"\r\n") + 2
            c.sendall(CALL[:line])
            time.sleep(0.2)
            c.sendall(CALL[line:])
        else:
            c.sendall(CALL)
        answer = b""
        while True:
            part = c.recv(65536)
            if not part:
                break
            answer += part
        good.append((at, source, split, answer.split(b"\r\n", 1)[0].decode()))
    except Exception as e:  # a reset or a time-out is what the caller got
        good.append((at, source, split, "error: %s" % e))


def main():
    stats = {"reopened": 0}
    slows = [Slow(i) for i in range(COUNT)]
    callers = []
    t0 = last = time.time()
    while time.time() - t0 < SECONDS:
        now = time.time()
        if REOPEN == "prompt":
            for s in slows:
                s.reopen_if_closed(stats)
        for s in slows:
            s.flush()
        if now - last >= 1:
            last = now
            for s in slows:
                if REOPEN == "tick":
                    s.reopen_if_closed(stats)
                s.tick()
            for split, source in ((False, "127.0.0.1"), (True, "127.0.0.1"), (False, "127.0.0.77")):
                t = threading.Timer(0.5 if REOPEN == "prompt" else 0, good_call, args=(t0, split, source))
                t.start()
                callers.append(t)
        time.sleep(0.05)
    for t in callers:
        t.join()
    served = sum(1 for g in good if g[3] == "HTTP/1.1 200 OK")
    print("%s %d %s: good calls %d, 200: %d, slow connections re-opened %d"
          % (KIND, COUNT, REOPEN, len(good), served, stats["reopened"]))
    for g in good:
        if g[3] != "HTTP/1.1 200 OK":
            print("  at %.1f s from %s%s: %s" % (g[0], g[1], " (split)" if g[2] else "", g[3]))


main()

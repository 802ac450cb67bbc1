#!/usr/bin/python3
"""Where the time of each request goes inside the web service.

Reads the text of `perf script` for a recording of the service's process
with the tracepoints below, taken while a load with one connection per
request runs against it:

  perf record -e sched:sched_switch -e syscalls:sys_exit_accept4 \\
      -e syscalls:sys_enter_recvfrom -e syscalls:sys_enter_sendto \\
      -e syscalls:sys_exit_close -p <service pid> -o requests.data -- sleep 5
  perf script -i requests.data > requests.txt
  requests_trace.py requests.txt <service pid>

A request runs from the accept of its connection to the close after its
answer; "accept to send" ends where the answer's last send begins (the
server's own share of what the client measures). Within a request, the
time the process was off its processor is split into "waiting" (it slept:
poll found nothing to do) and "preempted" (it was runnable and another task
held the processor); what is left is the time it ran ("running"). Prints
percentiles of each part.
"""

import re
import sys


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))]


def main():
    path, pid = sys.argv[1], sys.argv[2]
    pattern = re.compile(r'\s*\S+\s+(\d+)\s+\[\d+\]\s+([\d.]+):\s+(\S+):\s*(.*)')
    requests, current = [], None
    off_since, off_kind = None, None
    with open(path) as f:
        for line in f:
            m = pattern.match(line)
            if not m or m.group(1) != pid:
                continue
            t, event, rest = float(m.group(2)) * 1e6, m.group(3), m.group(4)
            # The recording holds the process's own events only: the first
            # one after it left its processor tells that it runs again.
            if off_since is not None and event != 'sched:sched_switch':
                if current is not None:
                    current[off_kind] += t - off_since
                off_since = None
            if event == 'syscalls:sys_exit_accept4':
                current = {'accept': t, 'waiting': 0.0, 'preempted': 0.0}
            elif current is None:
                continue
            elif event == 'syscalls:sys_enter_sendto':
                current['send'] = t
            elif event == 'syscalls:sys_exit_close' and 'send' in current:
                current['close'] = t
                requests.append(current)
                current = None
            elif event == 'sched:sched_switch' and 'prev_pid=%s ' % pid in rest:
                off_since = t
                off_kind = 'preempted' if 'prev_state=R' in rest else 'waiting'
    if not requests:
        raise SystemExit('no complete request in ' + path)
    parts = [
        ('accept to close', [r['close'] - r['accept'] for r in requests]),
        ('accept to send', [r['send'] - r['accept'] for r in requests]),
        ('running', [r['close'] - r['accept'] - r['waiting'] - r['preempted'] for r in requests]),
        ('waiting', [r['waiting'] for r in requests]),
        ('preempted', [r['preempted'] for r in requests]),
    ]
    print('%d requests' % len(requests))
    for name, values in parts:
        print('%-16s p50 %7.0f  p90 %7.0f  p99 %7.0f  p99.9 %7.0f  us' % (
            name, percentile(values, .5), percentile(values, .9), percentile(values, .99), percentile(values, .999)))
    for name in ('waiting', 'preempted'):
        share = sum(1 for r in requests if r[name] > 0) / len(requests)
        print('requests %s at least once: %.0f %%' % (name, 100 * share))


if __name__ == '__main__':
    main()

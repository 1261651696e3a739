"""Figures for the whole system against a bare relay with the same hops (tools/relaysend and
tools/relayrecv: a mailslot read and one sendto; a recvfrom and one mailslot write; one thread
each), on virtual LANs under Wine. Prints figures; judges nothing.

Latency and idle cost: PC 1 runs echocaster and the relay's sender, both sending to the texts'
port; PC 2 runs echopoint, PC 3 the relay's receiver. Runs alternate between the two senders, so
every run gives two pairings at once, and the four pairings show what each program adds.
Throughput and memory: PC 1 runs echocaster and two relay senders, one to the relay's receivers
(the next port) and one to echopoint (the texts' port), so that echopoint also meets the relay's
own pace; PCs 2 and 3 each run echopoint and the relay's receiver; PC 4 listens on the wire; the
runs follow each other. The relay's sender slows the writer down to its own pace, echocaster
reads at once: so each size ends with a run of ours at the fastest pace the relay carried.

Junk: on the load LAN, PC 4 floods both ports with datagrams no receiver delivers while texts go
along both ways.

    bench.py [--idle S] [--rounds N] [--per-round N] [--count N] [--rates R,R,...] [--junk R,R,...]
"""
import argparse
import os
import platform
import subprocess
import threading
import time

from tests.e2e import stopwatch, wire as plain_wire
from tests.e2e.constants import IN_SLOT, OUT_SLOT, PORT
from tests.e2e.lan import BUILD, Lan, address
from tests.e2e.output import settle
from tests.e2e.program import Program

RECEIVERS, WIRE = (2, 3), 4
RELAY_RCVBUF = 4 << 20
LATENCY_SIZES = (10, 1024, 8185)  # 8185: the longest text a receiver takes (8192-byte datagrams)
THROUGHPUT_SIZE = 64
JUNK_RATE = 1000
SETTLE_SECONDS = 10  # after its start echopoint reads its adapters for a few seconds, then sleeps
SENDERS = {"ours": ("echocaster", OUT_SLOT), "relay": ("relaysend", "Bench\\RelayIn")}
RECEIVERS_OF = {"ours": ("echopoint", IN_SLOT), "relay": ("relayrecv", "Bench\\RelayOut")}
PORTS = {"ours": PORT, "relay": PORT + 1}
# The ways through the load LAN: name, mailslot written on PC 1, receivers, port.
PATHS = (("ours", SENDERS["ours"][1], "ours", PORTS["ours"]),
         ("relay", SENDERS["relay"][1], "relay", PORTS["relay"]),
         ("relay -> ours", "Bench\\RelayToOurs", "ours", PORTS["ours"]))


def cpu_seconds(pid):
    fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """Context switches of all the process's threads: each is a wake-up or a preemption."""
    total = 0
    for task in os.listdir("/proc/%s/task" % pid):
        for line in open("/proc/%s/task/%s/status" % (pid, task)):
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


class MemoryWatch(threading.Thread):
    """Samples the private bytes of the given processes every 20 ms and keeps each one's peak."""

    def __init__(self, pids):
        super().__init__(daemon=True)
        self.pids, self.peak, self.stopped = pids, {k: 0 for k in pids}, threading.Event()
        self.start()

    def run(self):
        while not self.stopped.wait(0.02):
            for key, pid in self.pids.items():
                try:
                    self.peak[key] = max(self.peak[key], stopwatch.private_bytes(pid))
                except OSError:
                    pass


def machine():
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return "%s, %d cores, Linux %s, %s" % (model, os.cpu_count(), platform.release(), wine)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def latency_lan():
    """PC 1: both senders to the texts' port; PC 2: echopoint; PC 3: the relay's receiver."""
    lan = Lan("benl%d" % (os.getpid() % 10000), 3)
    programs = [Program(lan, 1, "echocaster")]
    lan.start(1, "relaysend", SENDERS["relay"][1], str(PORTS["ours"]))
    lan.start(3, "relayrecv", address(3), str(PORTS["ours"]), RECEIVERS_OF["relay"][1], str(RELAY_RCVBUF))
    programs.append(Program(lan, 2, "echopoint"))
    feeds = {"ours": stopwatch.collector(lan, 2, RECEIVERS_OF["ours"][1]),
             "relay": stopwatch.collector(lan, 3, RECEIVERS_OF["relay"][1])}
    for program in programs:
        program.wait_window()
    where = {("ours", "sender"): (1, "echocaster"), ("ours", "receiver"): (2, "echopoint"),
             ("relay", "sender"): (1, "relaysend"), ("relay", "receiver"): (3, "relayrecv")}
    pids = {key: stopwatch.linux_pid(lan, host, exe) for key, (host, exe) in where.items()}
    return lan, feeds, pids


def idle(pids, seconds):
    print("\n== Idle: %d s without traffic, from %d s after the start ==" % (seconds, SETTLE_SECONDS))
    before = {k: (cpu_seconds(p), wakeups(p)) for k, p in pids.items()}
    time.sleep(seconds)
    for (name, role), pid in pids.items():
        cpu, wakes = cpu_seconds(pid) - before[(name, role)][0], wakeups(pid) - before[(name, role)][1]
        print("  %-6s %-9s CPU %.2f s (%.3f %%), %.1f wake-ups/s" % (
            name, role, cpu, 100 * cpu / seconds, wakes / seconds))


def stats(values):
    return [percentile(values, 50), percentile(values, 99), max(values)] if values else [float("nan")] * 3


def latency(lan, feeds, rounds, per_round):
    print("\n== Latency: write on PC 1 -> read in Cantivo's mailslot on the receiving PC, in ms ==")
    print("  %d runs of %d texts per size and sender, 200 texts/s, the two senders alternating" % (rounds, per_round))
    print("  %-7s %-22s %7s %7s %7s" % ("size", "sender -> receiver", "p50", "p99", "max"))
    for size in LATENCY_SIZES:
        samples = {(s, r): [] for s in SENDERS for r in feeds}
        for sender in SENDERS:
            stopwatch.write(lan, 1, SENDERS[sender][1], 20, size, 200)  # warm-up
        for index in range(rounds):
            for sender in SENDERS if index % 2 == 0 else reversed(SENDERS):
                writes = stopwatch.write(lan, 1, SENDERS[sender][1], per_round, size, 200)
                settle(feeds.values(), writes.tag, per_round)
                for receiver, feed in feeds.items():
                    samples[(sender, receiver)] += [(a.time - writes.times[a.seq]) * 1000.0 / writes.freq
                                                    for a in feed.arrivals(writes.tag) if a.seq in writes.times]
        figures = {pair: stats(values) for pair, values in samples.items()}
        for index, pair in enumerate([("ours", "ours"), ("relay", "relay"), ("ours", "relay"), ("relay", "ours")]):
            print("  %-7s %-22s %7.3f %7.3f %7.3f  (%d of %d)" % (
                "%d B" % size if index == 0 else "", "%s -> %s" % pair, *figures[pair], len(samples[pair]),
                rounds * per_round))
            if index == 1:
                ratio = [o / r for o, r in zip(figures[("ours", "ours")], figures[("relay", "relay")])]
                print("  %-7s %-22s %6.2fx %6.2fx %6.2fx" % ("", "ratio ours / relay", *ratio))


def handoff(lan):
    print("\n== What Wine charges for a hand-off between two threads of one process (1 ms apart) ==")
    for line in lan.run(1, "stopwatch", "handoff", "1000", timeout=120)[1].splitlines():
        print("  " + line)


def load_lan():
    """PC 1: both senders; PCs 2 and 3: echopoint and the relay's receiver; PC 4: the wire."""
    lan = Lan("bent%d" % (os.getpid() % 10000), 4)
    programs = [Program(lan, 1, "echocaster")]
    for _, slot, _, port in PATHS[1:]:
        lan.start(1, "relaysend", slot, str(port))
    feeds = {"ours": {}, "relay": {}}
    for host in RECEIVERS:
        programs.append(Program(lan, host, "echopoint"))
        lan.start(host, "relayrecv", address(host), str(PORTS["relay"]), RECEIVERS_OF["relay"][1], str(RELAY_RCVBUF))
        for name in feeds:
            feeds[name][host] = stopwatch.collector(lan, host, RECEIVERS_OF[name][1])
    wire = stopwatch.wire(lan, WIRE, PORTS["ours"], PORTS["relay"])
    for program in programs:
        program.wait_window()
    pids = {}
    for name in feeds:
        pids[(name, "sender")] = stopwatch.linux_pid(lan, 1, SENDERS[name][0])
        for host in RECEIVERS:
            pids[(name, "PC %d" % host)] = stopwatch.linux_pid(lan, host, RECEIVERS_OF[name][0])
    return lan, feeds, wire, pids


def run_and_report(lan, feeds, wire, path, count, size, rate):
    """One run along a path; prints what arrived where and returns whether all of it did, in order."""
    name, slot, receivers, port = path
    writes = stopwatch.write(lan, 1, slot, count, size, rate)
    settle(list(feeds[receivers].values()) + [(wire, str(port))], writes.tag, count)
    on_wire = wire.arrivals(writes.tag, str(port))
    seen = {host: feed.arrivals(writes.tag) for host, feed in feeds[receivers].items()}
    whole = {host: stopwatch.complete_in_order(a, count, size) for host, a in seen.items()}
    print("  %-13s %-10s written at %6.0f/s: wire %5d, %s" % (
        name, "full speed" if rate == 0 else "%d/s" % rate, writes.rate(), len(on_wire),
        ", ".join("PC %d %5d%s" % (host, len(a), "" if whole[host] else " (NOT complete and in order)")
                  for host, a in seen.items())))
    return not writes.failed and len(on_wire) == count and all(whole.values()), writes


def throughput(lan, feeds, wire, count, rates):
    for size in (THROUGHPUT_SIZE, LATENCY_SIZES[-1]):
        print("\n== Throughput: %d texts of %d B at each rate, until one is lost or out of order ==" % (count, size))
        relay_pace = 0
        for path in PATHS:
            best = None
            for rate in rates:
                whole, writes = run_and_report(lan, feeds, wire, path, count, size, rate)
                if not whole:
                    break
                best = "full speed (%.0f/s)" % writes.rate() if rate == 0 else "%d/s" % rate
                if path is PATHS[1]:
                    relay_pace = max(relay_pace, int(writes.rate()))
            print("  %-13s highest rate without loss: %s" % (path[0], best or "none"))
        at_relays_pace(lan, feeds, wire, count, size, relay_pace)


def at_relays_pace(lan, feeds, wire, count, size, pace):
    """The relay's sender slows the writer down to its own pace; echocaster reads at once. So the
    paces carried are compared too: ours at the fastest the relay carried without loss."""
    if not pace:
        return
    print("  at the relay's pace, the fastest it carried without loss (%d/s written):" % pace)
    whole, _ = run_and_report(lan, feeds, wire, PATHS[0], count, size, pace)
    print("  %-13s at the relay's pace: %s" % (PATHS[0][0], "without loss" if whole else "LOST or out of order"))


def junk_flood(lan, feeds, rates, seconds):
    """Valid texts along both ways at each rate while PC 4 sends 1,000 junk datagrams a second to
    both ports, one in eight of 8 to 64 KB: what each receiving PC lost of the valid ones."""
    print("\n== Valid texts among %d junk datagrams a second (one in eight 8-64 KB), %d s per rate ==" % (
        JUNK_RATE, seconds))
    for rate in rates:
        flood = plain_wire.junk(lan, WIRE, JUNK_RATE, seconds + 2, rate, PORTS["ours"], PORTS["relay"])
        time.sleep(1)
        writers = {name: stopwatch.Writer(lan, 1, slot, rate * seconds, THROUGHPUT_SIZE, rate)
                   for name, slot, _, _ in PATHS[:2]}
        writes = {name: writer.finish() for name, writer in writers.items()}
        flood.next(seconds + 30)
        for name, done in writes.items():
            settle(list(feeds[name].values()), done.tag, len(done.times))
            lost = {host: len(done.times) - len({a.seq for a in feed.arrivals(done.tag)})
                    for host, feed in feeds[name].items()}
            print("  %-6s %5d/s: %s" % (name, rate, ", ".join("PC %d lost %d of %d" % (host, count, len(done.times))
                                                             for host, count in lost.items())))


def memory(pids, before, watch):
    print("\n== Memory: private bytes (Linux's count for the Wine process), before the runs and at their peak ==")
    for (name, role), pid in pids.items():
        print("  %-6s %-7s %7.1f MB -> peak %7.1f MB (+%.1f MB)" % (
            name, role, before[(name, role)] / 2 ** 20, watch.peak[(name, role)] / 2 ** 20,
            (watch.peak[(name, role)] - before[(name, role)]) / 2 ** 20))


def sizes():
    print("\n== Executables ==")
    for name, folder in (("echocaster", "sender"), ("echopoint", "receiver"), ("relaysend", "tools"),
                         ("relayrecv", "tools")):
        print("  %-15s %8d bytes" % (name + ".exe", os.path.getsize(os.path.join(BUILD, folder, name + ".exe"))))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--idle", type=int, default=60, help="seconds of idle measurement (60; 0: none)")
    parser.add_argument("--rounds", type=int, default=6, help="latency runs per size and sender (6; 0: none)")
    parser.add_argument("--per-round", type=int, default=100, help="texts per latency run (100)")
    parser.add_argument("--count", type=int, default=10000, help="texts per throughput run (10000)")
    parser.add_argument("--rates", default="1000,2000,5000,10000,20000,0",
                        help="throughput rates per second, 0 = full speed (1000,2000,5000,10000,20000,0; '': none)")
    parser.add_argument("--junk", default="100,500",
                        help="rates of valid texts among the junk flood (100,500; '': none)")
    parser.add_argument("--junk-seconds", type=int, default=10, help="seconds of each junk run (10)")
    args = parser.parse_args()
    print("Machine: %s" % machine())
    print("Receive buffer of the relay's socket: %d bytes" % RELAY_RCVBUF)
    if args.idle or args.rounds:
        lan, feeds, pids = latency_lan()
        try:
            time.sleep(SETTLE_SECONDS)
            if args.idle:
                idle(pids, args.idle)
            if args.rounds:
                latency(lan, feeds, args.rounds, args.per_round)
                handoff(lan)
        finally:
            lan.down()
    if args.rates:
        lan, feeds, wire, pids = load_lan()
        try:
            watch = MemoryWatch(pids)
            before = {key: stopwatch.private_bytes(pid) for key, pid in pids.items()}
            throughput(lan, feeds, wire, args.count, [int(r) for r in args.rates.split(",")])
            if args.junk:
                junk_flood(lan, feeds, [int(r) for r in args.junk.split(",")], args.junk_seconds)
            watch.stopped.set()
            watch.join()
            memory(pids, before, watch)
        finally:
            lan.down()
    sizes()


if __name__ == "__main__":
    main()

"""The wire, heard and fed by plain sockets on a PC of a virtual LAN (inside its namespace, without
Wine). Each PC runs it as a program:

    python3 -m tests.e2e.wire listen ADDRESS
        joins the group on ADDRESS, prints 'ready', then per datagram 'TTL HEX'
    python3 -m tests.e2e.wire send ADDRESS TTL HEX...
        each HEX ('' for no bytes) as one datagram, in order; prints the sending port
    python3 -m tests.e2e.wire blast ADDRESS MALFORMED VALID CHUNKS SEED
        malformed datagrams of every kind with valid ones among them, in chunks: after each
        chunk it prints 'sent I' and waits for a line of input. Valid datagram V carries 'md' and
        V in eight digits; the malformed ones are the receiver's table of drops, datagrams too
        long for it, and random bytes of random sizes up to 65,507.
    python3 -m tests.e2e.wire junk ADDRESS RATE SECONDS SEED PORT...
        datagrams that no receiver delivers, RATE a second for SECONDS to each port, one in eight
        of 8 to 64 KB; prints 'sent N' at the end
    python3 -m tests.e2e.wire stream ADDRESS HEX
        HEX's bytes and 'tick N' for N = 1, 2, ..., one a second; each line of input sets the
        number a second; ends with its input

The functions below start these on a PC of a Lan."""
import random
import select
import socket
import struct
import subprocess
import sys
import time

from .constants import GROUP, HEADER, PORT, ROOT
from .lan import address
from .output import Lines

IP_RECVTTL = getattr(socket, "IP_RECVTTL", 12)
IP_TTL = getattr(socket, "IP_TTL", 2)


def _command(*args):
    return [sys.executable, "-m", __name__] + [str(a) for a in args]


def listener(lan, host, wait=10):
    """A plain listener on the group on a PC, once it has joined (unless wait is 0; its first line
    is then 'ready'): one line per datagram, 'TTL HEX'."""
    lines = Lines(lan.popen(host, _command("listen", address(host)), cwd=ROOT))
    line = lines.next(wait) if wait else "ready"
    if line != "ready":
        raise RuntimeError("the wire listener on PC %d did not start: %r" % (host, line))
    return lines


def send(lan, host, datagrams, ttl=1):
    """Sends each datagram (hex) from a PC; the sending port."""
    done = subprocess.run(lan.command(host, _command("send", address(host), ttl, *datagrams)), cwd=ROOT,
                          check=True, capture_output=True, text=True, timeout=30)
    return int(done.stdout)


def blast(lan, host, malformed, valid, chunks, seed):
    """The blast from a PC, chunk by chunk: a line of input for each next one."""
    return Lines(lan.popen(host, _command("blast", address(host), malformed, valid, chunks, seed), cwd=ROOT,
                           stdin=subprocess.PIPE))


def junk(lan, host, rate, seconds, seed, *ports):
    """The junk flood from a PC, running; its output line says how many it sent."""
    return Lines(lan.popen(host, _command("junk", address(host), rate, seconds, seed, *ports), cwd=ROOT))


def stream(lan, host, head):
    """The stream of ticks after the bytes head (hex) from a PC; its rate a line of input."""
    return lan.popen(host, _command("stream", address(host), head), cwd=ROOT, stdin=subprocess.PIPE,
                     stdout=subprocess.DEVNULL)


# The programs ------------------------------------------------------------------------------------

def group_socket(local):
    """A socket that has joined the group on the local address and reports each datagram's TTL."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((GROUP, PORT))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(GROUP) + socket.inet_aton(local))
    s.setsockopt(socket.IPPROTO_IP, IP_RECVTTL, 1)
    return s


def receive(s):
    """The next datagram on a group socket: its TTL (-1 unknown) and bytes."""
    data, ancillary, _, _ = s.recvmsg(70000, socket.CMSG_SPACE(4))
    ttl = next((struct.unpack("i", value[:4])[0] for level, kind, value in ancillary
                if level == socket.IPPROTO_IP and kind in (IP_TTL, IP_RECVTTL)), -1)
    return ttl, data


def sender(local, ttl=1):
    """A socket that sends to the group from the local address with that TTL."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((local, 0))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, ttl)
    return s


def run_listen(local):
    s = group_socket(local)
    print("ready", flush=True)
    while True:
        ttl, data = receive(s)
        print(ttl, data.hex(), flush=True)


def run_send(local, ttl, *datagrams):
    s = sender(local, int(ttl))
    for data in datagrams:
        s.sendto(bytes.fromhex(data), (GROUP, PORT))
    print(s.getsockname()[1], flush=True)


DROPPED = [  # the receiver's table of drops
    b"",
    b"\x03CVXML\x02x",
    b"\x02cvxml\x02x",
    b"\x02CVXM\x02x",
    b"\x02CVXMLL\x02x",
    b"\x02\x02CVXML\x02x",
    b"\x02CVXML",
    b"\x02CVXMLx",
    HEADER,
    b"\x02CVXM\xcc\x02x",
    HEADER + b"a\x80",
    HEADER + b"\xc3",
    HEADER + b"\xc0\xaf",
    HEADER + b"\xed\xa0\x80",
    HEADER + b"\xf4\x90\x80\x80",
]


def malformed(rng):
    kind = rng.random()
    if kind < 0.5:
        return rng.choice(DROPPED)
    if kind < 0.55:  # a valid form, too long for a receiver
        return HEADER + b"y" * rng.randint(8186, 65500)
    if kind < 0.97:
        return bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 200)))
    return rng.randbytes(rng.randint(201, 65507))


def run_blast(local, count, valid, chunks, seed):
    count, valid, chunks = int(count), int(valid), int(chunks)
    rng = random.Random(int(seed))
    s = sender(local)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    sent_valid = 0
    for chunk in range(chunks):
        bad, good = count // chunks, valid // chunks
        slots = sorted(rng.sample(range(bad + good), good))
        for position in range(bad + good):
            if slots and slots[0] == position:
                slots.pop(0)
                data = HEADER + b"md%08d" % sent_valid
                sent_valid += 1
            else:
                data = malformed(rng)
            s.sendto(data, (GROUP, PORT))
        print("sent %d" % chunk, flush=True)
        if not sys.stdin.readline():
            return


def run_junk(local, rate, seconds, seed, *ports):
    rate, seconds, rng = float(rate), float(seconds), random.Random(int(seed))
    s = sender(local)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    started, sent = time.time(), 0
    while sent < rate * seconds:
        large = sent % 8 == 7
        data = b"\x03" + rng.randbytes(rng.randint(8192, 65506) if large else rng.randint(0, 199))
        for port in ports:
            s.sendto(data, (GROUP, int(port)))
        sent += 1
        ahead = started + sent / rate - time.time()
        if ahead > 0:
            time.sleep(ahead)
    print("sent %d" % sent, flush=True)


def run_stream(local, head):
    s = sender(local)
    n, rate = 0, 1.0
    while True:
        n += 1
        s.sendto(bytes.fromhex(head) + b"tick %d" % n, (GROUP, PORT))
        if select.select([sys.stdin], [], [], 1 / rate)[0]:
            line = sys.stdin.readline()
            if not line:
                break
            rate = float(line)


if __name__ == "__main__":
    {"listen": run_listen, "send": run_send, "blast": run_blast, "junk": run_junk, "stream": run_stream}[sys.argv[1]](*sys.argv[2:])

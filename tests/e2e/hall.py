"""The hall's question and answer as plain sockets on a PC of a virtual LAN see them (inside its
namespace, without Wine), read by the forms the README writes down. Each PC runs it as a program:

    python3 -m tests.e2e.hall ask LOCAL TO SECONDS [PORT]
        sends one question from LOCAL (from PORT, else one the system picks) to TO (the group or
        a PC's address), the texts' port, then prints each answer that comes within SECONDS as one
        line of JSON: the sender's address and the answer's fields
    python3 -m tests.e2e.hall flood LOCAL TO MALFORMED VALID CHUNKS SEED
        MALFORMED broken questions and VALID questions from 64 ports, mixed, at full speed in
        CHUNKS chunks, each followed by a text 'hq' and the chunk's number in eight digits; after
        each chunk it prints 'sent I' and waits for a line of input
    python3 -m tests.e2e.hall send LOCAL TO PORT HEX...
        each HEX as one datagram from LOCAL to TO:PORT

The functions below start these on a PC of a Lan."""
import json
import random
import socket
import struct
import subprocess
import sys
import time

from .constants import HEADER, PORT, ROOT
from .lan import address
from .output import Lines

FAULTS = {1: "too long", 2: "empty", 3: "no start byte", 4: "wrong header word", 5: "empty text",
          6: "invalid UTF-8"}
TEXTS = {1: "program", 2: "version", 3: "computer", 4: "language"}


def question(nonce, version=1):
    return b"ECHQ" + bytes([version]) + struct.pack(">I", nonce)


def parse_answer(data):
    """The answer's fields as a dict, or None where data is no answer."""
    if data[:4] != b"ECHA" or len(data) < 9:
        return None
    found = {"form": data[4], "nonce": struct.unpack(">I", data[5:9])[0]}
    offset = 9
    while offset < len(data):
        tag, size = data[offset], struct.unpack(">H", data[offset + 1:offset + 3])[0]
        value = data[offset + 3:offset + 3 + size]
        offset += 3 + size
        if tag in TEXTS:
            found[TEXTS[tag]] = value.decode("utf-8")
        elif tag in (5, 7, 12, 13):
            found[{5: "uptime_ms", 7: "delivered", 12: "questions", 13: "answered"}[tag]] = \
                struct.unpack(">Q", value)[0]
        elif tag == 6:
            found["listening"] = {"address": socket.inet_ntoa(value[:4]),
                                  "for_ms": struct.unpack(">Q", value[4:12])[0], "adapter": value[12:].decode()}
        elif tag == 8:
            found["dropped"] = {FAULTS[value[i]]: struct.unpack(">Q", value[i + 1:i + 9])[0]
                                for i in range(0, len(value), 9)}
        elif tag == 9:
            ago, ip, port = struct.unpack(">Q4sH", value)
            found["last_text"] = {"ago_ms": ago, "from": "%s:%d" % (socket.inet_ntoa(ip), port)}
        elif tag == 10:
            found["mailslot"] = ["exists", "missing", "unknown"][value[0]]
        elif tag == 11:
            error, ago, still = struct.unpack(">IQB", value)
            found["write_failure"] = {"error": error, "ago_ms": ago, "still": bool(still)}
    return found


def ask(lan, host, to, seconds=2.0, port=0, local=None):
    """Asks from a PC (from its LAN address unless local is given) and returns (sender, answer)
    for each answer that came in time."""
    done = subprocess.run(lan.command(host, [sys.executable, "-m", __name__, "ask",
                                             local or address(host), to, str(seconds), str(port)]),
                          cwd=ROOT, check=True, capture_output=True, text=True, timeout=seconds + 30)
    return [tuple(json.loads(line)) for line in done.stdout.splitlines()]


def flood(lan, host, to, malformed, valid, chunks, seed):
    """The flood from a PC, chunk by chunk: a line of input for each next one."""
    return Lines(lan.popen(host, [sys.executable, "-m", __name__, "flood", address(host), to, str(malformed),
                                  str(valid), str(chunks), str(seed)], cwd=ROOT, stdin=subprocess.PIPE))


def send(lan, host, to, port, datagrams):
    """Sends each datagram (hex) from a PC's LAN address to to:port."""
    subprocess.run(lan.command(host, [sys.executable, "-m", __name__, "send", address(host), to, str(port)]
                               + list(datagrams)), cwd=ROOT, check=True, timeout=30)


def broken(rng):
    """A question that is none: cut, wrong version or magic, too long, or the text's header."""
    good = question(rng.getrandbits(32))
    kind = rng.randrange(5)
    if kind == 0:
        return good[:rng.randrange(4, 9)]
    if kind == 1:
        return b"ECHQ\x00" + good[5:]
    if kind == 2:
        return good + bytes(rng.randrange(56, 200))
    if kind == 3:
        return b"ECHA" + good[4:]
    return b"ECHQ" + bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 30)))


def run_ask(local, to, seconds, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((local, int(port)))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    nonce = random.getrandbits(32)
    s.sendto(question(nonce), (to, PORT))
    deadline = time.time() + float(seconds)
    while True:
        left = deadline - time.time()
        if left <= 0:
            break
        s.settimeout(left)
        try:
            data, sender = s.recvfrom(2048)
        except socket.timeout:
            break
        answer = parse_answer(data)
        if answer and answer["nonce"] == nonce:
            print(json.dumps([sender[0], answer]), flush=True)


def run_flood(local, to, malformed, valid, chunks, seed):
    rng = random.Random(int(seed))
    sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(64)]
    for s in sockets:
        s.bind((local, 0))
    chunks = int(chunks)
    for chunk in range(chunks):
        kinds = [True] * (int(valid) // chunks) + [False] * (int(malformed) // chunks)
        rng.shuffle(kinds)
        for i, good in enumerate(kinds):
            sockets[i % len(sockets)].sendto(question(rng.getrandbits(32)) if good else broken(rng), (to, PORT))
        sockets[0].sendto(HEADER + b"hq%08d" % chunk, (to, PORT))
        print("sent %d" % chunk, flush=True)
        if not sys.stdin.readline():
            return


def run_send(local, to, port, *datagrams):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((local, 0))
    for data in datagrams:
        s.sendto(bytes.fromhex(data), (to, int(port)))


if __name__ == "__main__":
    {"ask": run_ask, "flood": run_flood, "send": run_send}[sys.argv[1]](*sys.argv[2:])

"""Sends malformed datagrams of every kind to 224.0.0.1:19151, with valid ones among them, in
chunks: after each chunk it prints 'sent I' and waits for a line on standard input. Runs on a
PC of a virtual LAN (inside its network namespace).

    blast.py MALFORMED VALID CHUNKS SEED

Valid datagram V carries the text 'md' and V in eight digits; the malformed ones are the receiver's
table of drops, datagrams too long for it, and random bytes of random sizes up to 65,507."""
import random
import socket
import sys

HEADER = b"\x02CVXML\x02"
TABLE = [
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
        return rng.choice(TABLE)
    if kind < 0.55:  # a valid form, too long for a receiver
        return HEADER + b"y" * rng.randint(8186, 65500)
    if kind < 0.97:
        return bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 200)))
    return rng.randbytes(rng.randint(201, 65507))


def main():
    count, valid, chunks, seed = (int(a) for a in sys.argv[1:5])
    rng = random.Random(seed)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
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
            s.sendto(data, ("224.0.0.1", 19151))
        print("sent %d" % chunk, flush=True)
        if not sys.stdin.readline():
            return


if __name__ == "__main__":
    main()

"""A plain multicast listener: joins 224.0.0.1:19151 on the given address and prints, per
datagram, its IP time-to-live and its bytes in hex. Prints 'ready' once joined."""
import socket
import struct
import sys

IP_RECVTTL = getattr(socket, "IP_RECVTTL", 12)
IP_TTL = getattr(socket, "IP_TTL", 2)

address = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("224.0.0.1", 19151))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton("224.0.0.1") + socket.inet_aton(address))
s.setsockopt(socket.IPPROTO_IP, IP_RECVTTL, 1)
print("ready", flush=True)
while True:
    data, ancillary, _, _ = s.recvmsg(70000, socket.CMSG_SPACE(4))
    ttl = -1
    for level, kind, value in ancillary:
        if level == socket.IPPROTO_IP and kind in (IP_TTL, IP_RECVTTL):
            ttl = struct.unpack("i", value[:4])[0]
    print(ttl, data.hex(), flush=True)

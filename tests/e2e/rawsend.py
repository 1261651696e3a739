"""Sends each argument, hex digits ('' for no bytes), as one datagram to 224.0.0.1:19151
from the given address with the given time-to-live, in order."""
import socket
import sys

address, ttl, datagrams = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((address, 0))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, ttl)
for data in datagrams:
    s.sendto(bytes.fromhex(data), ("224.0.0.1", 19151))
print(s.getsockname()[1], flush=True)

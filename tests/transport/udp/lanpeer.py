#!/usr/bin/env python3
"""The other PC of the LAN tests: hears the group and multicasts on request.

A Windows test talks to it over TCP, one line per request:
  drain               forget what was heard so far          -> ok
  next MS             the oldest datagram not yet reported  -> dgram TTL HEX | none
  send HEX            multicast these bytes (HEX may be empty) -> ok
  route I on|off      switch host I's multicast route       -> ok
"""
import argparse
import queue
import socket
import subprocess
import threading

from tests.e2e.constants import GROUP, PORT
from tests.e2e.wire import group_socket, receive, sender


def hear(s, heard):
    while True:
        heard.put(receive(s))


def serve(conn, args, heard, multicast):
    reader = conn.makefile("r", encoding="ascii", newline="\n")
    for line in reader:
        verb, _, rest = line.rstrip("\n").partition(" ")
        if verb == "drain":
            while not heard.empty():
                heard.get_nowait()
            reply = "ok"
        elif verb == "next":
            try:
                ttl, data = heard.get(timeout=int(rest) / 1000)
                reply = f"dgram {ttl} {data.hex()}"
            except queue.Empty:
                reply = "none"
        elif verb == "send":
            multicast.sendto(bytes.fromhex(rest), (GROUP, PORT))
            reply = "ok"
        elif verb == "route":
            host, state = rest.split()
            subprocess.run([args.vlan, "route", args.name, host, state], check=True)
            reply = "ok"
        else:
            reply = "error"
        conn.sendall((reply + "\n").encode("ascii"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--addr", required=True)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--vlan", required=True)
    p.add_argument("--name", required=True)
    p.add_argument("--ready", required=True)
    args = p.parse_args()

    heard = queue.Queue()
    threading.Thread(target=hear, args=(group_socket(args.addr), heard), daemon=True).start()
    multicast = sender(args.addr)
    multicast.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((args.addr, args.port))
    server.listen()
    open(args.ready, "w").close()
    while True:
        conn, _ = server.accept()
        with conn:
            serve(conn, args, heard, multicast)


if __name__ == "__main__":
    main()

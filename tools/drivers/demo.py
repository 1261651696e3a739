"""The main job, shown: echocaster on PC 1 carries every message the stand-in writes into its
mailslot to echopoint on PCs 2 and 3, which write them into their own Cantivo mailslots.

    demo.py [FILE]   messages from FILE, one a line; without it from the terminal, or the sample
"""
import os
import re
import subprocess
import sys
import threading
import time

from tests.e2e import cantivo
from tests.e2e.lan import Lan
from tests.e2e.program import Program

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample-messages.txt")
RECEIVERS = (2, 3)
PRINTING = threading.Lock()  # the followers' threads and the writer print whole lines, one at a time


def follow(lan, host):
    """Prints every message that arrives in PC host's Cantivo mailslot."""
    def show(line):
        count, _, text = cantivo.parse(line)
        if count is not None:
            with PRINTING:
                print("  PC %d  Cantivo received (%d bytes): %s" % (host, count, text), flush=True)

    cantivo.Cantivo(lan, host, wait=0).follow(show)


def messages(argv):
    if len(argv) > 1:
        return open(argv[1], encoding="utf-8").read().splitlines()
    if sys.stdin.isatty():
        print("Type messages for Cantivo on PC 1; an empty line ends the demo.")
        return iter(lambda: sys.stdin.readline().rstrip("\n"), "")
    return open(SAMPLE, encoding="utf-8").read().splitlines()


def own_name():
    """A virtual LAN's name that no other command uses and no namespace has: "demo" and this
    process's number (no other demo running now has it)."""
    taken = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True, check=True).stdout
    for number in range(os.getpid(), os.getpid() + 10000):
        name = "demo%d" % (number % 10000)
        if not re.search(r"^%s-" % name, taken, re.M):
            return name
    raise RuntimeError("no free name for the demo's virtual LAN")


def main():
    name = own_name()
    print("Making a virtual LAN of three PCs (%s, each its own Wine prefix) ..." % name, flush=True)
    lan = Lan(name, 3, replace=False)  # never another's LAN
    try:
        programs = [Program(lan, 1, "echocaster")]
        for host in RECEIVERS:
            programs.append(Program(lan, host, "echopoint"))
            follow(lan, host)
        for program in programs:
            program.wait_window()
        time.sleep(1)
        print("echocaster runs on PC 1 (198.18.0.1), echopoint on PCs 2 and 3.\n", flush=True)
        for text in messages(sys.argv):
            with PRINTING:
                print("PC 1  Cantivo writes: %s" % text, flush=True)
            cantivo.write(lan, 1, [text])
            time.sleep(0.5)
        time.sleep(1)
    finally:
        print("\nEnding the programs and removing the virtual LAN.", flush=True)
        lan.down()


if __name__ == "__main__":
    main()

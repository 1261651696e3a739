"""The main job, shown: echocaster on PC 1 carries every message the stand-in writes into its
mailslot to echopoint on PCs 2 and 3, which write them into their own Cantivo mailslots.

    demo.py [FILE]   messages from FILE, one a line; without it from the terminal, or the sample
"""
import os
import subprocess
import sys
import threading
import time

from lan import Lan, Lines

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(ROOT, "build", "win"))
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample-messages.txt")
RECEIVERS = (2, 3)


def follow(lan, host):
    """Prints every message that arrives in PC host's Cantivo mailslot."""
    slot = Lines(lan.start(host, "standin", "listen", "Cantivo\\Messages", stdin=subprocess.PIPE))
    def run():
        while True:
            line = slot.next(3600)
            if line is None:
                return
            if not line.startswith("listening"):
                count, _, text = line.split(" ", 2)
                print("  PC %d  Cantivo received (%s bytes): %s" % (host, count, text), flush=True)
    threading.Thread(target=run, daemon=True).start()


def messages(argv):
    if len(argv) > 1:
        return open(argv[1], encoding="utf-8").read().splitlines()
    if sys.stdin.isatty():
        print("Type messages for Cantivo on PC 1; an empty line ends the demo.")
        return iter(lambda: sys.stdin.readline().rstrip("\n"), "")
    return open(SAMPLE, encoding="utf-8").read().splitlines()


def main():
    print("Making a virtual LAN of three PCs (each its own Wine prefix) ...", flush=True)
    lan = Lan("demo", 3, BUILD)
    try:
        lan.start(1, "echocaster")
        for host in RECEIVERS:
            lan.start(host, "echopoint")
            follow(lan, host)
        for host, cls in [(1, "TMainForm.echocaster")] + [(h, "TMainForm.echopoint") for h in RECEIVERS]:
            lan.wait_window(host, cls)
        time.sleep(1)
        print("echocaster runs on PC 1 (198.18.0.1), echopoint on PCs 2 and 3.\n", flush=True)
        for text in messages(sys.argv):
            print("PC 1  Cantivo writes: %s" % text, flush=True)
            lan.write(1, "Cantivo\\RemoteSender", [text])
            time.sleep(0.5)
        time.sleep(1)
    finally:
        print("\nEnding the programs and removing the virtual LAN.", flush=True)
        lan.down()


if __name__ == "__main__":
    main()

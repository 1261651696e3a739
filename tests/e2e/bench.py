"""Figures for the whole system on a virtual LAN of two PCs: what echocaster and echopoint cost
while idle, and how fast a burst of messages goes from Cantivo on PC 1 into Cantivo's mailslot
on PC 2. Prints figures; judges nothing."""
import os
import subprocess
import time

from lan import Lan, Lines

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(ROOT, "build", "win"))
IDLE_SECONDS, BURSTS = 10, (100, 1000)


def windows_process(lan, host, exe):
    """The Linux process that runs a Windows program on a PC."""
    pids = subprocess.run(["ip", "netns", "pids", "%s-h%d" % (lan.name, host)], capture_output=True, text=True)
    for pid in pids.stdout.split():
        try:
            if exe in open("/proc/%s/cmdline" % pid, "rb").read().decode("utf-8", "replace"):
                return pid
        except OSError:
            pass
    raise RuntimeError("%s not running on PC %d" % (exe, host))


def cpu_seconds(pid):
    fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_kib(pid):
    for line in open("/proc/%s/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def burst(lan, cantivo, size):
    """Writes size messages at once on PC 1 and counts what reaches Cantivo on PC 2."""
    lines = "".join("message %d\n" % i for i in range(size)).encode()
    started = time.time()
    lan.run(1, "standin", "write", "Cantivo\\RemoteSender", input=lines)
    arrived, last = 0, started
    while arrived < size and cantivo.next(5) is not None:
        arrived, last = arrived + 1, time.time()
    print("burst of %4d: %4d arrived within %.2f s (UDP drops what overflows the receiving socket's buffer)"
          % (size, arrived, last - started))


def main():
    lan = Lan("bench", 2, BUILD)
    try:
        lan.start(1, "echocaster")
        lan.start(2, "echopoint")
        cantivo = Lines(lan.start(2, "standin", "listen", "Cantivo\\Messages", stdin=subprocess.PIPE))
        cantivo.next(60)
        lan.wait_window(1, "TMainForm.echocaster")
        lan.wait_window(2, "TMainForm.echopoint")
        programs = {"echocaster": windows_process(lan, 1, "echocaster.exe"),
                    "echopoint": windows_process(lan, 2, "echopoint.exe")}
        time.sleep(2)
        before = {name: cpu_seconds(pid) for name, pid in programs.items()}
        time.sleep(IDLE_SECONDS)
        for name, pid in programs.items():
            used = cpu_seconds(pid) - before[name]
            print("%-10s idle: %.2f s CPU in %d s (%.2f %%), resident %d KiB (Wine process)"
                  % (name, used, IDLE_SECONDS, 100 * used / IDLE_SECONDS, resident_kib(pid)))

        for size in BURSTS:
            burst(lan, cantivo, size)
    finally:
        lan.down()


if __name__ == "__main__":
    main()

"""wininspect kept running on a simulated PC, taking one command after another.

Starting a Wine process costs a tenth of a second of CPU, and keeping one alive keeps the PC's
Wine from ending and starting anew between programs: a test that polls a window several times a
second would otherwise spend more CPU on looking than the programs under test do.
"""
import os
import select
import subprocess
import threading
import time

END = b"\x1e"  # the line after each command's output: RS and the exit code


class Inspector:
    def __init__(self, lan, host):
        self.lan, self.host = lan, host
        self.process, self.buffer, self.lock = None, b"", threading.Lock()

    def run(self, args, timeout):
        """Its exit code and output, as a wininspect of its own would give them; None when another
        command of this PC's is under way or it could not take the command."""
        if not self.lock.acquire(blocking=False):
            return None
        try:
            for _ in range(2):  # once more when it had ended before it took the command
                code, out, answered = self._ask(args, timeout)
                if answered:
                    return code, out
            return None
        finally:
            self.lock.release()

    def _ask(self, args, timeout):
        if self.process is None or self.process.poll() is not None:
            self._start()
        try:
            self.process.stdin.write("\t".join(args).encode("utf-8") + b"\n")
            self.process.stdin.flush()
        except OSError:
            return None, "", False
        return self._answer(timeout)

    def _start(self):
        self.process = self.lan.start(self.host, "wininspect", "serve", stdin=subprocess.PIPE)
        self.buffer = b""

    def _answer(self, timeout):
        """Reads up to the end line. Wine's background processes may hold the pipe open after
        wininspect has ended, so its end is seen by polling it, not by the pipe's end."""
        deadline, fd = time.time() + timeout, self.process.stdout.fileno()
        while True:
            mark = self.buffer.find(END)
            if mark >= 0 and b"\n" in self.buffer[mark:]:
                line_end = self.buffer.index(b"\n", mark)
                out, code = self.buffer[:mark], int(self.buffer[mark + 1:line_end])
                self.buffer = self.buffer[line_end + 1:]
                return code, out.decode("utf-8", "replace"), True
            if self.process.poll() is not None:
                return self.process.returncode, self.buffer.decode("utf-8", "replace"), bool(self.buffer)
            if time.time() >= deadline:
                self.process.kill()
                self.process.wait()
                raise subprocess.TimeoutExpired(["wininspect"], timeout)
            if select.select([fd], [], [], 0.2)[0]:
                self.buffer += os.read(fd, 65536)

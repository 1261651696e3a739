"""A program's output, read line by line: by the test, with time limits, or on and on by a thread of
its own that hands each line over as it comes; and the wait until what arrives has settled."""
import collections
import os
import select
import threading
import time


class Lines:
    """Reads a child's standard output line by line (each decoded from UTF-8, without its line
    end), with time limits."""

    def __init__(self, process):
        self.process, self.ended = process, False
        self._lines, self._partial = collections.deque(), b""

    def next(self, timeout=10):
        """The next line; None when none comes within timeout seconds (None: no limit) or the
        output has ended."""
        deadline = None if timeout is None else time.time() + timeout
        while not self._lines:
            left = None if deadline is None else deadline - time.time()
            if self.ended or (left is not None and left <= 0) or \
                    not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                self.ended = True
                return None
            lines = (self._partial + chunk).split(b"\n")
            self._partial = lines.pop()
            self._lines.extend(lines)
        return self._lines.popleft().decode("utf-8", "replace")

    def silent(self, seconds):
        """True when nothing arrives within the given time."""
        return self.next(seconds) is None

    def follow(self, take, until=None):
        """Reads on in a thread of its own, handing each line to take, until the output ends or the
        event until is set."""
        def read():
            while not self.ended and not (until is not None and until.is_set()):
                line = self.next(None if until is None else 0.5)
                if line is not None:
                    take(line)

        threading.Thread(target=read, daemon=True).start()


def settle(sources, tag=None, count=0, quiet=2.0, timeout=120):
    """Waits until every source, a feed or a (feed, port) pair, holds count arrivals of the tag
    (when a tag is given), or none of them got anything for quiet seconds, or timeout seconds
    have passed. A feed notes when its last arrival came in .last (time.monotonic())."""
    sources = [s if isinstance(s, tuple) else (s, None) for s in sources]
    started = time.monotonic()
    while time.monotonic() < started + timeout:
        if tag is not None and all(len(feed.arrivals(tag, port)) >= count for feed, port in sources):
            return
        if all(time.monotonic() - max(started, feed.last) > quiet for feed, _ in sources):
            return
        time.sleep(0.05)

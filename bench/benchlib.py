# SPDX-License-Identifier: MIT
"""What the benchmark scripts share: the build's programs, a private Xvfb, the site stand-in
with a timestamped request log, an X map watcher, the programs' milestone lines, process trees
and their memory. Standard library only; every time is time.monotonic() in seconds, the clock
the programs' "mono_ms" figures are read on (CLOCK_MONOTONIC)."""

import os
import re
import select
import signal
import socket
import statistics
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class BenchError(RuntimeError):
    pass


# ---------------------------------------------------------------------------------------------
# The build


class Build:
    """The programs of one build folder and the bench port they were compiled for."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        cache = os.path.join(self.folder, "CMakeCache.txt")
        if not os.path.exists(cache):
            raise BenchError(f"{self.folder} is not a configured build folder (no CMakeCache.txt)")
        self.port = None
        with open(cache, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if line.startswith("QUORIN_BENCH_SITE_PORT:"):
                    self.port = int(line.split("=", 1)[1])
        if self.port is None:
            raise BenchError("the build has no QUORIN_BENCH_SITE_PORT: configure it with BUILD_TESTING on")
        # The product's names and the places of the controls, as the build made them.
        self.product = {}
        product_env = os.path.join(self.folder, "product.env")
        if not os.path.exists(product_env):
            raise BenchError(f"{product_env} is missing: build it first (scripts/build.sh)")
        with open(product_env, encoding="utf-8") as lines:
            for line in lines:
                name, equals, value = line.strip().partition("=")
                if equals and not name.startswith("#"):
                    self.product[name] = value.strip("'")
        self.timing = self.program("bench/quorin-tv-timing")
        self.bare = self.program("bench/quorin-bare-portal")
        self.site = self.program("tools/site/quorin-site")

    def program(self, relative):
        """A program of the build by its path in the folder; an error if it is not built."""
        path = os.path.join(self.folder, relative)
        if not os.access(path, os.X_OK):
            raise BenchError(f"{path} is missing: build it first (scripts/build.sh)")
        return path


def default_build_folder():
    return os.environ.get("QUORIN_BUILD_DIR") or os.path.join(ROOT, "build", "local")


def page_urls(port):
    """The five pages the portal shows, as its web views request them (tab order)."""
    return [
        f"http://localhost:{port}/LIve.Asp",
        f"http://localhost:{port}/?%BD%DA%C4%BF%D4%A4%B8%E6",  # 节目预告 in GBK
        f"http://127.0.0.1:{port}/gg02.htm",
        f"http://127.0.0.1:{port}/gg.htm",
        f"http://127.0.0.1:{port}/lx.htm",
    ]


PAGE_TARGETS = {"/LIve.Asp", "/?%BD%DA%C4%BF%D4%A4%B8%E6", "/gg02.htm", "/gg.htm", "/lx.htm"}


def port_answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


# ---------------------------------------------------------------------------------------------
# Processes


def start_process(command, env=None, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE):
    """Starts a program in a session of its own, with no standard input."""
    return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                            start_new_session=True)


def stat_fields(pid):
    """The fields of /proc/pid/stat after the command name (state first), or None when gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            data = stat.read()
    except OSError:
        return None
    return data[data.rfind(b")") + 2:].split()


def children_map():
    """{parent pid: [child pids]} over every process now running."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = stat_fields(entry)
        if fields and len(fields) > 1:
            children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def process_tree(pid):
    """pid and all its descendants."""
    children = children_map()
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending.extend(children.get(current, []))
    return tree


def end_tree(process, grace=2.0):
    """Ends a process we started and every descendant of it, one pid at a time."""
    if process.poll() is not None:
        return
    tree = process_tree(process.pid)
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        pass


def _cmdline(pid):
    # Chromium's helpers rewrite their command line into one string with spaces.
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def _parent(pid):
    fields = stat_fields(pid)
    try:
        return int(fields[1]) if fields else 0
    except (IndexError, ValueError):
        return 0


def process_kind(pid):
    """A short name for a process: the program's name, and for a web-engine helper its --type
    (a renderer that a zygote forked keeps the zygote's command line: it is named by its
    parent)."""
    try:
        name = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        name = "?"
    kind = re.search(r"--type=(\S+)", _cmdline(pid))
    if not kind:
        return name
    kind = kind.group(1)
    if kind == "zygote" and re.search(r"--type=zygote", _cmdline(_parent(pid))):
        kind = "renderer"
    service = re.search(r"--utility-sub-type=(\S+)", _cmdline(pid))
    if service:
        kind += " " + service.group(1).split(".")[-1]
    if "--top-chrome-webui" in _cmdline(pid):
        kind += " (browser UI)"
    return f"{name} {kind}"


def memory_kib(pid):
    """(PSS, anonymous PSS) of a process in KiB. PSS splits each shared page among all the
    processes on the machine that map it, so its file-backed part (the libraries' code and
    data) drops while unrelated programs map the same libraries (a colleague's Qt WebEngine
    tests, say). The anonymous part (Pss_Anon + Pss_Shmem: heaps, JIT code, buffers, shared
    memory) is shared only within the program's own process tree and with the X server, so it
    does not depend on what else runs."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    fields[parts[0].rstrip(":")] = int(parts[1])
    except OSError:
        pass
    return fields.get("Pss", 0), fields.get("Pss_Anon", 0) + fields.get("Pss_Shmem", 0)


def tree_cpu_ms(pid):
    """User and system CPU time used so far by pid and its live descendants, in ms."""
    ticks = 0
    for member in process_tree(pid):
        fields = stat_fields(member)
        if fields:
            ticks += int(fields[11]) + int(fields[12])  # utime and stime, fields 14 and 15
    return ticks * 1000.0 / os.sysconf("SC_CLK_TCK")


def tree_threads_cpu_ms(pid):
    """{(process kind, thread name): CPU ms used so far} over pid and its live descendants;
    threads of the same name in processes of the same kind are summed."""
    clock = os.sysconf("SC_CLK_TCK")
    totals = {}
    for member in process_tree(pid):
        kind = process_kind(member)
        try:
            threads = os.listdir(f"/proc/{member}/task")
        except OSError:
            continue
        for tid in threads:
            try:
                with open(f"/proc/{member}/task/{tid}/comm") as comm:
                    name = comm.read().strip()
                with open(f"/proc/{member}/task/{tid}/stat", "rb") as stat:
                    data = stat.read()
            except OSError:
                continue
            fields = data[data.rfind(b")") + 2:].split()
            key = (kind, name)
            totals[key] = totals.get(key, 0.0) + (int(fields[11]) + int(fields[12])) * 1000.0 / clock
    return totals


def tree_memory(pid):
    """(total PSS KiB, total anonymous PSS KiB, [(pid, kind, PSS KiB, anonymous PSS KiB)]) for
    pid and its descendants."""
    rows = [(p, process_kind(p)) + memory_kib(p) for p in process_tree(pid)]
    return sum(r[2] for r in rows), sum(r[3] for r in rows), rows


class MilestoneReader:
    """Reads a program's stderr in a thread: 'bench-timing EVENT mono_ms=M ...' lines give the
    first time (seconds, monotonic) of each event; everything else is kept for diagnosis."""

    LINE = re.compile(r"bench-timing (\S+) mono_ms=([0-9.]+) since_start_ms=(-?[0-9]+) cpu_ms=([0-9.]+) ?(.*)")

    def __init__(self, stream):
        self.events = {}
        self.all = {}  # event: [(seconds, detail)] of every occurrence
        self.details = {}
        self.cpu = {}  # event: the program's own CPU ms at its first occurrence
        self.other = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", errors="replace").rstrip("\n")
            match = self.LINE.match(line)
            with self._lock:
                if match:
                    event = match.group(1)
                    self.details.setdefault(event, []).append(match.group(5))
                    self.all.setdefault(event, []).append((float(match.group(2)) / 1000.0, match.group(5)))
                    self.cpu.setdefault(event, float(match.group(4)))
                    self.events.setdefault(event, float(match.group(2)) / 1000.0)
                elif len(self.other) < 200:
                    self.other.append(line)

    def has(self, *events):
        with self._lock:
            return all(e in self.events for e in events)

    def occurrences(self, event):
        """Every (time, detail) of the event so far, in order."""
        with self._lock:
            return list(self.all.get(event, []))

    def get(self, event):
        with self._lock:
            return self.events.get(event)


# ---------------------------------------------------------------------------------------------
# Display


class Xvfb:
    """A private X server (software rendering) and an X client that reports every top-level
    window mapped on it, with the time the report arrived."""

    def __init__(self, size="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                self.process.kill()
                raise BenchError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self._sizes = {}
        self._maps = []  # (time, window id, width, height)
        self._lock = threading.Lock()
        self.watcher = start_process(["xev", "-root", "-event", "substructure"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._watch, daemon=True).start()
        time.sleep(0.3)

    def _watch(self):
        pending = None
        for raw in self.watcher.stdout:
            line = raw.decode(errors="replace").strip()
            now = time.monotonic()
            if line.startswith(("CreateNotify", "MapNotify", "ConfigureNotify")):
                pending = line.split()[0]
                continue
            if pending == "CreateNotify" or pending == "ConfigureNotify":
                match = re.search(r"window (0x[0-9a-f]+), \(-?\d+,-?\d+\), width (\d+), height (\d+)", line)
                if match:
                    with self._lock:
                        self._sizes[match.group(1)] = (int(match.group(2)), int(match.group(3)))
            elif pending == "MapNotify":
                match = re.search(r"window (0x[0-9a-f]+), override", line)
                if match:
                    with self._lock:
                        width, height = self._sizes.get(match.group(1), (0, 0))
                        self._maps.append((now, match.group(1), width, height))
            pending = None

    def first_map(self, since, min_width=300, min_height=200):
        """Time of the first map of a window at least that large, at or after `since`."""
        with self._lock:
            for when, _, width, height in self._maps:
                if when >= since and width >= min_width and height >= min_height:
                    return when
        return None

    def close(self):
        for process in (self.watcher, self.process):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


# ---------------------------------------------------------------------------------------------
# The site stand-in


class Site:
    """quorin-site on a loopback port, its request log timestamped as lines arrive."""

    def __init__(self, program, port, fault=None, channel=None, pages=()):
        if port_answers(port):
            raise BenchError(f"port {port} is already in use; is another benchmark running?")
        command = [program, "--port", str(port)]
        if fault:
            command += ["--fault", fault]
        if channel:
            command += ["--channel", channel]
        for key, path in pages:  # pages of its own: (target, file)
            command += ["--page", f"{key}={path}"]
        self.process = start_process(command, stdout=subprocess.PIPE)
        banner = self.process.stdout.readline()
        if not banner.startswith(b"serving"):
            self.process.kill()
            raise BenchError(f"quorin-site did not start: {banner!r} {self.process.stderr.read()!r}")
        self.requests = []  # (time, target)
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stderr:
            parts = raw.decode(errors="replace").split()
            if len(parts) >= 2:
                with self._lock:
                    self.requests.append((time.monotonic(), parts[1]))

    def page_requests_since(self, since):
        """Arrival times of the first request for each of the five pages after `since`."""
        seen = {}
        with self._lock:
            for when, target in self.requests:
                if when >= since and target in PAGE_TARGETS:
                    seen.setdefault(target, when)
        return sorted(seen.values())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# ---------------------------------------------------------------------------------------------
# Figures


def xdotool(env, *args):
    """xdotool's output, split into words (window ids, say); nothing if it fails."""
    return subprocess.run(["xdotool", *args], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False).stdout.decode().split()


def visible_windows(env, pid, name_pattern):
    """The visible windows of process pid whose names match the pattern."""
    return xdotool(env, "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name_pattern)


def wait_for(condition, deadline):
    """Polls until condition() is true or the monotonic deadline passes; returns condition()."""
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return condition()


def ms(seconds):
    return None if seconds is None else seconds * 1000.0


def fmt_ms(value):
    return "-" if value is None else f"{value:.0f} ms"


def median(values):
    """The median of the values that are there (None for a missing figure), or None."""
    present = [v for v in values if v is not None]
    return statistics.median(present) if present else None


def median_cell(values, spread=True, unit="", digits=0):
    """'median (min-max)' of the values that are there; '-' when none are, '(n of m)' when
    some runs lacked the figure."""
    present = [v for v in values if v is not None]
    if not present:
        return "-"
    cell = f"{statistics.median(present):.{digits}f}{unit}"
    if spread and len(present) > 1:
        cell += f" ({min(present):.{digits}f}-{max(present):.{digits}f})"
    if len(present) < len(values):
        cell += f" [{len(present)} of {len(values)}]"
    return cell


def print_table(headers, rows):
    widths = [max(len(str(row[i])) for row in [headers] + rows) for i in range(len(headers))]
    line = "  ".join(h.ljust(w) for h, w in zip(headers, widths))
    print(line)
    print("  ".join("-" * w for w in widths))
    for row in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)).rstrip())

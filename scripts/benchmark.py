#!/usr/bin/env python3
"""Times the tools on large generated BASIC programs against `cat`.

Usage: scripts/benchmark.py [BUILD_DIR] [--runs N] [--scale F] [--only TEXT]
                            [--no-terminal]

`make bench` builds a release configuration and runs this on it.  Each run
of a row times `cat FILE > OUT` of the row's program (as a shell runs it,
the open and close of OUT included), the tool with its
output in a pipe (no screen), and the tool on an 80x25 pseudo-terminal
(the status screen drawn, its output read as fast as it comes); the table
shows the median of the runs in seconds and as a multiple of cat's time,
and the processor time (user and system, every thread) of the run in a
pipe: a tool that shares its work among threads takes more of it than
the seconds that pass.
A benchmark, not a test: it asserts nothing about time.

The programs and their line-number shapes are described in
generated_programs.py.  The rows:

  kv-tally         tally16, 65,520 lines: the most that kv-tally can number
                   without passing 65529
  kv-plain, kv-plain /C/T, kv-short
                   every16 at a million lines, and at a tenth of that to
                   show whether the time per line (us/line) stays flat
  kv-short         every16, 100,000 lines assigning 100,000, 21,000 and
                   1,000 distinct names
  kv-short         every16, 800,000 lines each assigning a short name of its
                   own (V and seven digits), alone and with one name of 36
                   characters among them, and the latter at an eighth of
                   that: the plan stays linear in names whatever their
                   lengths
  kv-xref, kv-xref --json
                   numbered, 60,000 lines, and a tenth of that to show
                   whether the time per line stays flat
  kv-list /B, kv-list
                   numbered, 60,000 lines: the text saved tokenized, and
                   that tokenized file listed back as text; and both at a
                   tenth of that, to show the time per line staying flat
  ... (old shape)  the shapes of the first measurements, a million lines:
                   cycling for kv-plain and kv-short, first-only for
                   kv-tally; shown as refused once a tool no longer
                   accepts the shape
  kv-plain --to=DIR /C/T
                   1,000 programs of about 5 KB in one run, against `cp`
                   of the same files into DIR (in the cat column): into an
                   empty DIR, and into a DIR that holds the results of the
                   run before, which each run replaces (and cp overwrites)

--scale multiplies every line count (0.1 for a quick look); --only keeps
the rows whose run or program holds the text (given again, either text):
--only names times the three name tables alone.
"""
import argparse
import fcntl
import os
import pty
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import generated_programs as generated

MILLION = 1_000_000
TERMINAL_ROWS, TERMINAL_COLS = 25, 80


class Refused(Exception):
    def __init__(self, code):
        super().__init__(f"exit code {code}")
        self.code = code


def tokenized(text, kv_list):
    """The program saved tokenized by kv-list /B, and its line count."""
    with tempfile.TemporaryDirectory(prefix="kv-bench-tokenize-") as work:
        source, saved = (os.path.join(work, n) for n in ("IN.BAS", "OUT.BAS"))
        with open(source, "wb") as f:
            f.write(text)
        subprocess.run([kv_list, source, saved, "/B"], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(saved, "rb") as f:
            return f.read(), text.count(b"\n")


def programs(scale, tools):
    """Every program: its name, a description and how to make its text (or
    its bytes and line count)."""
    def lines(count):
        return max(1, int(count * scale))

    tally_lines = min(lines(generated.TALLY16_MOST_LINES),
                      generated.TALLY16_MOST_LINES)
    table = {
        "tally16": (f"tally16, {tally_lines:,} lines",
                    lambda: generated.ordinary(tally_lines, "tally16")),
        "every16": (f"every16, {lines(MILLION):,} lines",
                    lambda: generated.ordinary(lines(MILLION), "every16")),
        "every16-tenth": (f"every16, {lines(MILLION // 10):,} lines",
                          lambda: generated.ordinary(lines(MILLION // 10),
                                                     "every16")),
        "cycling": (f"cycling, {lines(MILLION):,} lines",
                    lambda: generated.ordinary(lines(MILLION), "cycling")),
        "first-only": (f"first-only, {lines(MILLION):,} lines",
                       lambda: generated.ordinary(lines(MILLION), "first-only")),
    }
    numbered = min(lines(60_000), generated.TALLY16_MOST_LINES)
    table["numbered"] = (f"numbered, {numbered:,} lines",
                         lambda: generated.ordinary(numbered, "numbered"))
    table["numbered-tenth"] = (
        f"numbered, {max(1, numbered // 10):,} lines",
        lambda: generated.ordinary(max(1, numbered // 10), "numbered"))
    for key in ("numbered", "numbered-tenth"):
        count = numbered if key == "numbered" else max(1, numbered // 10)
        table[key + "-tokenized"] = (
            f"numbered, {count:,} lines, tokenized",
            lambda count=count: tokenized(
                generated.ordinary(count, "numbered"), tools["list"]))
    for distinct in (100_000, 21_000, 1_000):
        count, names = lines(100_000), lines(distinct)
        table[f"names-{distinct}"] = (
            f"every16, {count:,} lines, {names:,} names",
            lambda count=count, names=names: generated.names(count, names))
    for key, count, long_name in (("short-names", 800_000, False),
                                  ("one-long", 800_000, True),
                                  ("one-long-eighth", 100_000, True)):
        count = lines(count)
        among = ", one long" if long_name else ""
        table[key] = (
            f"every16, {count:,} short names{among}",
            lambda count=count, long_name=long_name:
                generated.short_names(count, long_name))
    table["small-1000"] = (f"{lines(1000):,} programs of 5 KB, new DIR",
                           lambda: generated.small_programs(lines(1000)))
    table["small-1000-again"] = (
        f"{lines(1000):,} programs of 5 KB, results there",
        lambda: generated.small_programs(lines(1000)))
    return table


# The rows over many files: the program key and whether DIR holds the
# results of the run before.
BATCHES = {"small-1000": False, "small-1000-again": True}

# (label, tool, options, program), grouped by program.
ROWS = [
    ("kv-tally", "tally", [], "tally16"),
    ("kv-plain", "plain", [], "every16"),
    ("kv-plain /C/T", "plain", ["/C/T"], "every16"),
    ("kv-short", "short", [], "every16"),
    ("kv-plain", "plain", [], "every16-tenth"),
    ("kv-plain /C/T", "plain", ["/C/T"], "every16-tenth"),
    ("kv-short", "short", [], "every16-tenth"),
    ("kv-short", "short", [], "names-100000"),
    ("kv-short", "short", [], "names-21000"),
    ("kv-short", "short", [], "names-1000"),
    ("kv-short", "short", [], "short-names"),
    ("kv-short", "short", [], "one-long"),
    ("kv-short", "short", [], "one-long-eighth"),
    ("kv-xref", "xref", [], "numbered"),
    ("kv-xref --json", "xref", ["--json"], "numbered"),
    ("kv-xref", "xref", [], "numbered-tenth"),
    ("kv-list /B", "list", ["/B"], "numbered"),
    ("kv-list", "list", [], "numbered-tokenized"),
    ("kv-list /B", "list", ["/B"], "numbered-tenth"),
    ("kv-list", "list", [], "numbered-tenth-tokenized"),
    ("kv-tally (old shape)", "tally", [], "first-only"),
    ("kv-plain (old shape)", "plain", [], "cycling"),
    ("kv-plain /C/T (old shape)", "plain", ["/C/T"], "cycling"),
    ("kv-short (old shape)", "short", [], "cycling"),
    ("kv-plain --to=DIR /C/T", "plain", ["/C/T"], "small-1000"),
    ("kv-plain --to=DIR /C/T", "plain", ["/C/T"], "small-1000-again"),
]


def children_processor_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def time_in_pipe(args, cwd, stdout=subprocess.PIPE):
    """Seconds of the run in a pipe, and the processor seconds that it took
    (user and system, of all its threads)."""
    processor = children_processor_seconds()
    start = time.perf_counter()
    result = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=stdout, stderr=subprocess.PIPE,
                            env=dict(os.environ, TERM="dumb"))
    elapsed = time.perf_counter() - start
    processor = children_processor_seconds() - processor
    if result.returncode != 0:
        raise Refused(result.returncode)
    return elapsed, processor


def time_cat(path, cwd):
    """Times `cat FILE > OUT` as a shell runs it: OUT opened with truncation
    before cat starts and closed after it ends, both inside the timing.  On
    ext4 the close of a file that was truncated starts the write-out of its
    new blocks, as the tools' rename over an existing result does; timing cat
    alone would leave that cost out of cat's time but not of the tools'."""
    start = time.perf_counter()
    out = os.open(os.path.join(cwd, "CAT.OUT"),
                  os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
    try:
        result = subprocess.run(["cat", path], cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.PIPE)
    finally:
        os.close(out)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise Refused(result.returncode)
    return elapsed


def time_cp(names, cwd):
    """Times `cp FILE... DIR` as a shell runs it."""
    start = time.perf_counter()
    result = subprocess.run(["cp", "--", *names, "DIR"], cwd=cwd,
                            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise Refused(result.returncode)
    return elapsed


def fresh_directory(cwd, keep_results):
    """DIR for the next run: emptied, unless it is to hold the results of
    the run before (it holds them from a first run, untimed)."""
    target = os.path.join(cwd, "DIR")
    if keep_results and os.path.isdir(target):
        return
    shutil.rmtree(target, ignore_errors=True)
    os.mkdir(target)


def measure_batch(args, names, work, runs, terminal, keep_results):
    """measure() for a run over many files, against cp of them into DIR."""
    if keep_results:
        fresh_directory(work, False)
        time_in_pipe(args, work)
    cps, pipes, processors, screens = [], [], [], []
    for _ in range(runs):
        fresh_directory(work, keep_results)
        cps.append(time_cp(names, work))
        fresh_directory(work, keep_results)
        pipe, processor = time_in_pipe(args, work)
        pipes.append(pipe)
        processors.append(processor)
        if terminal:
            fresh_directory(work, keep_results)
            screens.append(time_on_terminal(args, work))
    median = statistics.median
    return (median(cps), median(pipes), median(processors),
            median(screens) if screens else None)


def time_on_terminal(args, cwd):
    """Runs the tool on an 80x25 pseudo-terminal, reading everything it
    writes there, until it ends."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", TERMINAL_ROWS, TERMINAL_COLS, 0, 0))
    env = {k: v for k, v in os.environ.items() if k != "LC_ALL"}
    env.update(TERM="xterm", LANG="C.UTF-8")
    start = time.perf_counter()
    process = subprocess.Popen(args, cwd=cwd, stdin=slave, stdout=slave,
                               stderr=slave, env=env, start_new_session=True)
    os.close(slave)
    try:
        while os.read(master, 1 << 16):
            pass
    except OSError:  # EIO: the tool has ended and closed the terminal
        pass
    code = process.wait()
    elapsed = time.perf_counter() - start
    os.close(master)
    if code != 0:
        raise Refused(code)
    return elapsed


def measure(args, program, work, runs, terminal):
    """Median seconds of cat, of the tool in a pipe, of the processor time
    of its run in a pipe, and of the tool on the terminal (None when not
    timed)."""
    cats, pipes, processors, screens = [], [], [], []
    for _ in range(runs):
        cats.append(time_cat(program, work))
        pipe, processor = time_in_pipe(args, work)
        pipes.append(pipe)
        processors.append(processor)
        if terminal:
            screens.append(time_on_terminal(args, work))
    median = statistics.median
    return (median(cats), median(pipes), median(processors),
            median(screens) if screens else None)


def seconds_and_ratio(seconds, cat):
    if seconds is None:
        return ["", ""]
    return [f"{seconds:.3f}", f"{seconds / cat:.0f}x" if seconds / cat >= 10
            else f"{seconds / cat:.1f}x"]


def print_row(cells, widths):
    print("| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |",
          flush=True)


HEADER = ["run", "program", "MB", "cat s", "pipe s", "pipe/cat", "cpu s",
          "us/line", "terminal s", "terminal/cat"]
WIDTHS = [26, 38, 5, 6, 7, 8, 6, 7, 10, 12]


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build-release")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--no-terminal", action="store_true")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tools = {tool: os.path.join(build, tool, f"kv-{tool}")
             for tool in ("plain", "tally", "short", "xref", "list")}
    for path in tools.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build the tools first (make bench)")
    table = programs(args.scale, tools)
    rows = [row for row in ROWS
            if not args.only or any(text in f"{row[0]} {table[row[3]][0]}"
                                    for text in args.only)]

    print(f"{args.runs} runs each, medians; {os.cpu_count()} cores, "
          f"load {os.getloadavg()[0]:.1f}")
    print_row(HEADER, WIDTHS)
    print_row(["-" * w for w in WIDTHS], WIDTHS)
    with tempfile.TemporaryDirectory(prefix="kv-bench-") as work:
        made = None
        for label, tool, options, key in rows:
            description, make = table[key]
            if key in BATCHES:
                texts = make()
                names = [f"P{i:04d}.BAS" for i in range(len(texts))]
                for name, text in zip(names, texts):
                    with open(os.path.join(work, name), "wb") as f:
                        f.write(text)
                made, lines = key, sum(t.count(b"\n") for t in texts)
                command = [tools[tool], "--to=DIR"] + options + names
                size = f"{sum(len(t) for t in texts) / 1e6:.1f}"
            elif made != key:
                text = make()
                text, lines = text if isinstance(text, tuple) else (
                    text, text.count(b"\n"))
                with open(os.path.join(work, "PROGRAM.BAS"), "wb") as f:
                    f.write(text)
                made = key
            if key not in BATCHES:
                command = [tools[tool], "PROGRAM.BAS", "OUT.BAS"] + options
                size = f"{len(text) / 1e6:.1f}"
            try:
                if key in BATCHES:
                    cat, pipe, processor, screen = measure_batch(
                        command, names, work, args.runs,
                        not args.no_terminal, BATCHES[key])
                else:
                    cat, pipe, processor, screen = measure(
                        command, "PROGRAM.BAS", work, args.runs,
                        not args.no_terminal)
            except Refused as refusal:
                print_row([label, description, size, "", f"refused ({refusal})"]
                          + [""] * 5, WIDTHS)
                continue
            print_row([label, description, size, f"{cat:.3f}"]
                      + seconds_and_ratio(pipe, cat)
                      + [f"{processor:.3f}", f"{pipe / lines * 1e6:.2f}"]
                      + seconds_and_ratio(screen, cat), WIDTHS)


if __name__ == "__main__":
    main()

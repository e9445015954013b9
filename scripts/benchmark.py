#!/usr/bin/env python3
"""Times the three tools on a large generated BASIC program.

Usage: scripts/benchmark.py [BUILD_DIR] [LINES]

A benchmark, not a test: it prints how long each run took and asserts
nothing about it.  The program is made of ordinary statements (GOSUB and
GOTO targets, IF ... THEN ... ELSE, comments, DATA, long names), so that
every rule of every tool has work to do.
"""
import os
import subprocess
import sys
import tempfile
import time


def program(lines):
    out = []
    number = 10
    for i in range(lines):
        k = i % 8
        target = number + 8
        if k == 0:
            text = f"REM ** SECTION {i} ** GOSUB {target}"
        elif k == 1:
            text = f"TOTALAMOUNT{i % 300} = TOTALAMOUNT{i % 300} + RATE * {i}"
        elif k == 2:
            text = f"IF COUNTER{i % 50} > {i} THEN {target} ELSE {number + 4}"
        elif k == 3:
            text = f'PRINT "LINE"; {i}; TAB(20); NAME$(1) \' note {i}'
        elif k == 4:
            text = f"ON CHOICE GOSUB {target}, {number + 4}"
        elif k == 5:
            text = f"DATA {i}, {i + 1}, ALPHA, BETA : READ VALUE{i % 20}"
        elif k == 6:
            text = f"FOR INDEX = 1 TO 10 : SUM = SUM + INDEX * 1E3 : NEXT INDEX"
        else:
            text = "RETURN"
        out.append(f"{number} {text}\r\n")
        number += 1
    return "".join(out).encode()


def timed(args, cwd):
    start = time.perf_counter()
    result = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(args)} failed: {result.stderr.decode()}")
    return elapsed


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    # Line numbers of the interpreter end below 65530.
    lines = min(int(sys.argv[2]) if len(sys.argv) > 2 else 60000, 65000)
    plain = os.path.join(build, "plain", "kv-plain")
    tally = os.path.join(build, "tally", "kv-tally")
    short = os.path.join(build, "short", "kv-short")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "BIG.BAS"), "wb") as f:
            f.write(program(lines))
        size = os.path.getsize(os.path.join(work, "BIG.BAS"))
        print(f"{lines} lines, {size / 1e6:.1f} MB, output in a pipe (no screen)")
        runs = [
            ("kv-plain", [plain, "BIG.BAS", "P.BAS"]),
            ("kv-plain /C/R/T", [plain, "BIG.BAS", "PT.BAS", "/C/R/T"]),
            ("kv-tally", [tally, "PT.BAS", "T.BAS"]),
            ("kv-short", [short, "T.BAS", "S.BAS", "S.TXT"]),
        ]
        for label, args in runs:
            best = min(timed(args, work) for _ in range(3))
            print(f"  {label:18} {best:6.2f} s (best of 3)")


if __name__ == "__main__":
    main()

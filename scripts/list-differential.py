#!/usr/bin/env python3
"""kv-list's listing against the interpreter's (PC-BASIC, --convert=A) over
a directory of tokenized programs, such as a collection of old programs:
how many list identically, and for each other one the differences that
tests/programs/list_referee.py allows (named) or does not.  Not run by the
tests; for development.

Usage: scripts/list-differential.py KV_LIST DIRECTORY [--jobs N] [--work DIR]
"""

import argparse
import concurrent.futures
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "programs"))
import list_referee  # noqa: E402
import referee  # noqa: E402


def one(path, kv_list, work):
    name = os.path.basename(path)
    try:
        pc, kv, line_bodies = list_referee.listings(path, kv_list, work, name)
    except referee.Failure as failure:
        return name, "refused", str(failure).splitlines()[0]
    if pc == kv:
        return name, "identical", ""
    try:
        list_referee.compare(pc, kv, line_bodies, name)
    except referee.Failure as failure:
        return name, "differs", str(failure)
    return name, "named", ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kv_list")
    parser.add_argument("directory")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--work")
    args = parser.parse_args()
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="list-diff-")
    os.makedirs(work, exist_ok=True)
    paths = sorted(os.path.join(args.directory, n) for n in os.listdir(args.directory)
                   if os.path.isfile(os.path.join(args.directory, n)) and
                   open(os.path.join(args.directory, n), "rb").read(1) == b"\xff")
    kv_list = os.path.abspath(args.kv_list)
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, outcome, said in pool.map(lambda p: one(p, kv_list, work), paths):
            counts[outcome] = counts.get(outcome, 0) + 1
            if outcome in ("differs", "refused"):
                print(f"{name}: {outcome} {said}".rstrip())
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(paths)} tokenized programs: " +
          ", ".join(f"{counts.get(k, 0)} {k}" for k in ("identical", "named", "differs", "refused")))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Holds kv-list's listing of tokenized programs against the PC-BASIC
interpreter's (its --convert=A, which writes what SAVE "...",A writes).

A text program (one of ours, or one that listing_cases.py makes) is first
saved tokenized by the interpreter (--convert=B); the tokenized files that
listing_cases.py makes byte by byte are taken as they are.  Both then list
each file, and the two listings must be byte-identical, but for the lines
where the interpreter lists otherwise than the program holds, which
kv-list lists as the program holds them:

  - an ELSE that is not stored behind a colon: the interpreter drops the
    character listed before it (at the start of a line, the E of ELSE);
  - WHILE stored with more than its one +: the interpreter drops them all;
  - a byte of a string or a comment that is also a number's token: the
    interpreter lists it as that number, with the bytes behind it;
  - a line whose text lists longer than 255 characters: the interpreter
    lists its first 255 characters;
  - a single or double constant below 10^7 (10^16) within a hair of a
    point where its last listed digit changes (listing_cases.HAIR): the
    interpreter's own scaling of such a number, which kv-list does not
    model, may give that digit one off; kv-list rounds exactly.

Each differing line must hold one of these, read from its tokenized bytes,
and the comparison says which it found; any other difference fails.

Usage:
  list_referee.py --list PATH [--work DIR] --text PROGRAM.bas
  list_referee.py --list PATH [--work DIR] --generate NAME
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
import listing_cases  # noqa: E402
import referee  # noqa: E402

PAYLOAD = listing_cases.PAYLOAD
NUMBER_TOKENS = set(PAYLOAD) | set(range(0x11, 0x1C))
# The second bytes that make a keyword of two bytes with each prefix.
PAIRS = {0xFD: set(range(0x81, 0x87)) | {0x8B},
         0xFE: set(range(0x81, 0xA2)) | {0xA5, 0xA7, 0xA8},
         0xFF: set(range(0x81, 0xA6))}
MOST_LISTED = 255


class Failure(referee.Failure):
    pass


def interpreter(args, run_dir):
    result = subprocess.run([referee.INTERPRETER] + args, cwd=run_dir,
                            env=referee.interpreter_env(run_dir),
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=referee.RUN_SECONDS)
    return result


def tokenize(program, work):
    """The interpreter's tokenized save of a text program."""
    run_dir = referee.fresh_dir(work, "tokenize")
    shutil.copyfile(program, os.path.join(run_dir, "P.BAS"))
    result = interpreter(["P.BAS", "T.BAS", "--convert=B"], run_dir)
    path = os.path.join(run_dir, "T.BAS")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if not data.startswith(b"\xff"):
        raise Failure("the interpreter saved no tokenized program\n" + referee.describe(result))
    return path


def listings(tokenized, kv_list, work, name):
    run_dir = referee.fresh_dir(work, "list-" + name)
    shutil.copyfile(tokenized, os.path.join(run_dir, "T.BAS"))
    interpreter(["T.BAS", "PC.TXT", "--convert=A"], run_dir)
    result = referee.run_tool(kv_list, ["T.BAS", "KV.TXT"], run_dir)
    if result.returncode != 0:
        raise Failure(f"kv-list refused {name}\n" + referee.describe(result))
    with open(os.path.join(run_dir, "PC.TXT"), "rb") as f:
        pc = f.read()
    with open(os.path.join(run_dir, "KV.TXT"), "rb") as f:
        kv = f.read()
    with open(tokenized, "rb") as f:
        return pc, kv, bodies(f.read())


def bodies(data):
    """The tokenized text of each line, read record after record as the
    interpreter reads them: a number's bytes may hold a 00."""
    found = []
    at = 1
    while at + 4 <= len(data) and data[at:at + 2] != b"\x00\x00":
        end = at + 4
        while end < len(data) and data[end] != 0:
            end += 1 + PAYLOAD.get(data[end], 0)
        found.append(data[at + 4:end])
        at = end + 1
    return found


def differences_held(body):
    """Which of the places where the interpreter lists otherwise than the
    program holds the line's bytes hold."""
    found = set()
    mode = "code"
    previous = None
    at = 0
    while at < len(body):
        c = body[at]
        if mode != "code":
            if c in NUMBER_TOKENS:
                found.add("a number's token in a string or comment")
            if mode == "string" and c == 0x22:
                mode = "code"
            at += 1
            continue
        if c in PAYLOAD:
            previous, at = c, at + 1 + PAYLOAD[c]
            continue
        if c in PAIRS and at + 1 < len(body) and body[at + 1] in PAIRS[c]:
            previous, at = body[at + 1], at + 2
            continue
        if c == 0x22:
            mode = "string"
        elif c in (0x8F, 0xD9):
            mode = "comment"
        elif c == 0xA1 and previous != 0x3A:
            found.add("ELSE not behind its colon")
        elif c == 0xB1 and body[at + 1:at + 3] == b"\xe9\xe9":
            found.add("WHILE with more than its +")
        previous, at = c, at + 1
    return found


def constants_a_hair_from_rounding(body):
    """Whether the line's code holds a constant that the interpreter may
    list with its last digit one off."""
    mode = "code"
    at = 0
    while at < len(body):
        c = body[at]
        if mode == "string":
            mode = "code" if c == 0x22 else mode
            at += 1
            continue
        if mode == "comment":
            return False
        if c in (0x1D, 0x1F) and at + PAYLOAD[c] < len(body) and \
                listing_cases.a_hair_from_rounding(body[at + 1:at + 1 + PAYLOAD[c]]):
            return True
        if c in PAIRS and at + 1 < len(body) and body[at + 1] in PAIRS[c]:
            at += 2
            continue
        if c == 0x22:
            mode = "string"
        elif c in (0x8F, 0xD9):
            mode = "comment"
        at += 1 + PAYLOAD.get(c, 0)
    return False


NUMBER = re.compile(rb"[0-9]*\.?[0-9]+(?:[ED][+-][0-9]+)?[!#]?")


def last_digits_apart(pc_line, kv_line):
    """Whether the two lines differ only in numbers, each pair one unit of
    its last digit apart or less."""
    pc_parts, kv_parts = NUMBER.split(pc_line), NUMBER.split(kv_line)
    pc_numbers, kv_numbers = NUMBER.findall(pc_line), NUMBER.findall(kv_line)
    if pc_parts != kv_parts or len(pc_numbers) != len(kv_numbers):
        return False
    for a, b in zip(pc_numbers, kv_numbers):
        if a == b:
            continue
        x = float(a.rstrip(b"!#").replace(b"D", b"E"))
        y = float(b.rstrip(b"!#").replace(b"D", b"E"))
        digits = 7 if b"D" not in a and not a.endswith(b"#") else 16
        if abs(x - y) > abs(x) * 10.0 ** (1 - digits) * 1.01:
            return False
    return True


def cut_at_255(pc_line, kv_line):
    number = pc_line.split(b" ", 1)[0].split(b"\t", 1)[0]
    text = pc_line[len(number):]
    if text.startswith(b" "):
        text = text[1:]
    return len(text) == MOST_LISTED and kv_line.startswith(pc_line) and len(kv_line) > len(pc_line)


def compare(pc, kv, line_bodies, label):
    pc_lines, kv_lines = pc.split(b"\r\n"), kv.split(b"\r\n")
    if len(pc_lines) != len(kv_lines):
        raise Failure(f"{label}: the interpreter listed {len(pc_lines) - 1} lines, "
                      f"kv-list {len(kv_lines) - 1}")
    found = {}
    problems = []
    for index, (p, k) in enumerate(zip(pc_lines, kv_lines)):
        if p == k:
            continue
        body = line_bodies[index] if index < len(line_bodies) else b""
        kinds = differences_held(body)
        if cut_at_255(p, k):
            kinds.add("a line listed longer than 255 characters")
        if constants_a_hair_from_rounding(body) and last_digits_apart(p, k):
            kinds.add("a constant a hair from a rounding point")
        if not kinds:
            problems.append(f"line {index + 1}: interpreter {p!r}\n"
                            f"{' ' * len(str(index + 1))}        kv-list     {k!r}\n"
                            f"{' ' * len(str(index + 1))}        stored      {body!r}")
            continue
        for kind in kinds:
            found.setdefault(kind, []).append(p.split(b" ", 1)[0].decode("latin-1"))
    if problems:
        raise Failure(f"{label}: {len(problems)} lines listed otherwise\n" +
                      "\n".join(problems[:20]))
    said = "; ".join(f"{kind}: {len(lines)} (line {', '.join(lines[:5])}"
                     f"{', ...' if len(lines) > 5 else ''})" for kind, lines in sorted(found.items()))
    print(f"{label}: {len(pc_lines) - 1} lines listed alike"
          + (f", but for the named differences: {said}"
             if found else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True, help="the kv-list executable")
    parser.add_argument("--work", help="directory for the runs (emptied first)")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--text", help="a text program of ours")
    source.add_argument("--generate", choices=sorted(listing_cases.TEXT) + sorted(listing_cases.BYTES))
    args = parser.parse_args()
    try:
        referee.ensure_interpreter()
        kv_list = os.path.abspath(args.list)
        work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="list-referee-")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        keep = False
        try:
            files = []
            if args.text or args.generate in listing_cases.TEXT:
                program = os.path.abspath(args.text) if args.text else os.path.join(work, "P.BAS")
                if args.generate:
                    with open(program, "wb") as f:
                        f.write(listing_cases.TEXT[args.generate]())
                files.append((os.path.basename(args.text or args.generate), tokenize(program, work)))
            else:
                for index, data in enumerate(listing_cases.tokenized_files(args.generate)):
                    path = os.path.join(work, f"{args.generate}.{index}.BAS")
                    with open(path, "wb") as f:
                        f.write(data)
                    files.append((f"{args.generate} file {index + 1}", path))
            for label, path in files:
                pc, kv, line_bodies = listings(path, kv_list, work, label.replace(" ", "-"))
                compare(pc, kv, line_bodies, label)
        except Exception:
            keep = True
            print(f"runs kept in {work}", file=sys.stderr)
            raise
        finally:
            if not keep:
                shutil.rmtree(work, ignore_errors=True)
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())

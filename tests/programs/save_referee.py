#!/usr/bin/env python3
"""Holds kv-list's tokenized save of a text program (kv-list IN OUT /B)
against the PC-BASIC interpreter's (its --convert=B, which loads the text as
LOAD does and writes what SAVE writes).

For each text program, kv-list and the interpreter each save it tokenized,
and the two files must be byte-identical: every line's number, its
tokenized body, and the line pointers of the records.

With --refusals, lines that the interpreter's LOAD refuses are loaded by
both: the interpreter must stop with its message, and the tool must refuse
the line with the same message, exit code 1 and no output file.  One
difference is named: a line numbered past 65529, which PC-BASIC takes as a
line of the first four digits with the rest in front of its text (65530 A
as line 6553, "0 A"), and which the tool refuses.

Usage:
  save_referee.py --save PATH [--option /B] [--work DIR] PROGRAM.bas...
  save_referee.py --save PATH [--option /B] [--work DIR] --refusals
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
import referee  # noqa: E402

Failure = referee.Failure
NUMBER_PAYLOAD = {0x0B: 2, 0x0C: 2, 0x0D: 2, 0x0E: 2, 0x0F: 1, 0x1C: 2, 0x1D: 4, 0x1F: 8}

# (name, the text, the interpreter's message, the tool's or None)
REFUSALS = [
    ("direct", b"10 PRINT 1\r\nPRINT 2\r\n20 END\r\n",
     "Direct statement in file", "Direct statement in file"),
    ("direct-after-cr", b"10 PRINT 1\rPRINT 2\r\n",
     "Direct statement in file", "Direct statement in file"),
    ("undefined", b"10 PRINT 1\r\n15\r\n20 END\r\n",
     "Undefined line number", "Undefined line number"),
    ("blank-line-number", b"10 PRINT 1\r\n15 \x80\r\n",
     "Undefined line number", "Undefined line number"),
    ("overflow", b"10 A=&H10000\r\n",
     "Overflow", "Overflow"),
    ("octal-overflow", b"10 A=&O200000\r\n",
     "Overflow", "Overflow"),
    # The named difference: PC-BASIC loads it, as another line.
    ("past-65529", b"10 PRINT 1\r\n65530 PRINT 2\r\n",
     None, "Line number past 65529"),
]


def interpreter_save(text_path, out_dir):
    """The interpreter's tokenized save of the text program."""
    result = subprocess.run([referee.INTERPRETER, text_path, "PC.BAS", "--convert=B"],
                            cwd=out_dir, env=referee.interpreter_env(out_dir),
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=referee.RUN_SECONDS)
    path = os.path.join(out_dir, "PC.BAS")
    if result.returncode != 0 or not os.path.exists(path):
        raise Failure(f"the interpreter saved nothing\n{referee.describe(result)}")
    with open(path, "rb") as f:
        return f.read()


def interpreter_load_message(text_path, run_dir):
    """What the interpreter says when it loads the text (empty if nothing)."""
    name = os.path.basename(text_path)
    result = subprocess.run([referee.INTERPRETER, "-n", "-q", "-o=STDOUT:",
                             "-e", f'LOAD "{name}"'],
                            cwd=run_dir, env=referee.interpreter_env(run_dir),
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=referee.RUN_SECONDS)
    return result.stdout.decode("utf-8", "replace").replace("\u00a0", "").strip()


def tool_save(save, option, text_path, run_dir):
    args = ["IN.BAS", "OURS.BAS"] + ([option] if option else [])
    if os.path.abspath(text_path) != os.path.join(run_dir, "IN.BAS"):
        with open(text_path, "rb") as f, open(os.path.join(run_dir, "IN.BAS"), "wb") as g:
            g.write(f.read())
    return referee.run_tool(save, args, run_dir), os.path.join(run_dir, "OURS.BAS")


def records(image):
    """The records of a tokenized file as (pointer, number, body), read as
    the interpreter reads them: a number's token takes its payload along."""
    out = []
    i = 1
    while i + 1 < len(image):
        pointer = image[i] | image[i + 1] << 8
        if pointer == 0:
            break
        number = image[i + 2] | image[i + 3] << 8
        j = i + 4
        while j < len(image) and image[j] != 0:
            j += 1 + NUMBER_PAYLOAD.get(image[j], 0)
        out.append((pointer, number, image[i + 4:j]))
        i = j + 1
    return out


def first_difference(theirs, ours):
    for (p1, n1, b1), (p2, n2, b2) in zip(records(theirs), records(ours)):
        if (n1, b1) != (n2, b2):
            return (f"line {n1}: the interpreter stores {b1.hex(' ')}\n"
                    f"line {n2}: the tool stores {b2.hex(' ')}")
        if p1 != p2:
            return f"line {n1}: pointer {p1:#06x} against the tool's {p2:#06x}"
    return (f"{len(records(theirs))} records against the tool's {len(records(ours))}; "
            f"the files end {theirs[-8:].hex(' ')} and {ours[-8:].hex(' ')}")


def check_program(save, option, program, work):
    run_dir = referee.fresh_dir(work, os.path.basename(program))
    theirs = interpreter_save(os.path.abspath(program), run_dir)
    result, ours_path = tool_save(save, option, program, run_dir)
    if result.returncode != 0:
        raise Failure(f"the tool refused {program}\n{referee.describe(result)}")
    with open(ours_path, "rb") as f:
        ours = f.read()
    if ours != theirs:
        raise Failure(f"{program}: the saves differ\n{first_difference(theirs, ours)}")
    print(f"{os.path.basename(program)}: {len(records(ours))} lines, {len(ours)} bytes, "
          "saved as the interpreter saves them")


def check_refusals(save, option, work):
    problems = []
    for name, text, theirs_message, ours_message in REFUSALS:
        run_dir = referee.fresh_dir(work, f"refusal-{name}")
        path = os.path.join(run_dir, "IN.BAS")
        with open(path, "wb") as f:
            f.write(text)
        said = interpreter_load_message(path, run_dir)
        if theirs_message is None:
            if said:
                problems.append(f"{name}: the interpreter now says {said!r}; "
                                "the named difference is gone")
        elif said != theirs_message:
            problems.append(f"{name}: the interpreter says {said!r}, "
                            f"expected {theirs_message!r}")
        result, ours_path = tool_save(save, option, path, run_dir)
        stderr = result.stderr.decode("latin-1")
        if result.returncode != 1 or ours_message.lower() not in stderr.lower():
            problems.append(f"{name}: expected the tool to refuse with {ours_message!r}\n"
                            f"{referee.describe(result)}")
        if os.path.exists(ours_path):
            problems.append(f"{name}: the tool wrote an output file")
        if not problems:
            note = "" if theirs_message else " (PC-BASIC loads it as another line)"
            print(f"{name}: refused with {ours_message!r}{note}")
    if problems:
        raise Failure("\n".join(problems))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--save", required=True, help="the saving tool, run as TOOL IN OUT")
    parser.add_argument("--option", help="an option the tool takes after the names, /B")
    parser.add_argument("--work", help="directory for the runs")
    parser.add_argument("--refusals", action="store_true")
    parser.add_argument("programs", nargs="*")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="save-referee-")
    os.makedirs(work, exist_ok=True)
    try:
        referee.ensure_interpreter()
        if args.refusals:
            check_refusals(os.path.abspath(args.save), args.option, work)
        for program in args.programs:
            check_program(os.path.abspath(args.save), args.option, program, work)
    except Failure as failure:
        print(f"FAILED: {failure}\n(runs kept in {work})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

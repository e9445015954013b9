#!/usr/bin/env python3
"""Holds kv-xref's report against kv-renum and the PC-BASIC interpreter.

Two checks, each on one program of our own:

  references  Every reference that kv-renum renumbers is listed in the
              report's line references, and nothing else.  kv-renum gives
              every line a number above the program's last one, so that
              every reference it renumbers changes; the numbers that
              changed in each line, counted by their old values, must be
              the targets that the report lists for that line.
  variables   The lines where the report says a variable is set are the
              lines where its value changes as the interpreter runs the
              program.  The program is run with a statement put in front
              of every line, and behind every GOSUB, that writes the line
              and the values of chosen variables to the printer (a file);
              each change between two such points must have happened on
              a line the report names as setting that variable (a bare
              NEXT steps on the variable of its FOR).  The program must
              still print what it printed, and no line that the report
              finds possibly unreachable may be run.
  tokenized   The interpreter saves the program in its tokenized form and
              lists that as text; the report of the tokenized program
              (read through kv-list's decoder) is the report of the
              listing, but for the input's name.

Usage:
  xref_referee.py --xref PATH [--renum PATH] [--work DIR] PROGRAM.bas CHECK
CHECK is references, variables or tokenized.
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
import referee  # noqa: E402

Failure = referee.Failure
NUMBER = re.compile(rb"\d+(?:[ \t]+\d+)*")
LINE = re.compile(rb"^[ \t]*(\d+)")
TRACE_FIELDS = 6  # variables traced at most, to keep the lines short
LONGEST_LINE = 255


def program_lines(text):
    """The records that are lines of the program, without line ends."""
    text = text.split(b"\x1a", 1)[0]
    lines = re.split(rb"\r\n|\n|\r", text)
    return [line for line in lines if line.strip(b" \t")]


def report_of(xref, program, work):
    run_dir = referee.fresh_dir(work, "xref")
    shutil.copyfile(program, os.path.join(run_dir, "IN.BAS"))
    result = referee.run_tool(xref, ["IN.BAS", "REPORT.JSON", "--json"], run_dir)
    if result.returncode != 0:
        raise Failure(f"kv-xref failed\n{referee.describe(result)}")
    with open(os.path.join(run_dir, "REPORT.JSON"), "rb") as f:
        return json.load(f)


def numbers_of(text):
    return [int(re.sub(rb"[ \t]", b"", m.group(0))) for m in NUMBER.finditer(text)]


def skeleton(text):
    return NUMBER.sub(b"#", text)


def check_references(xref, renum, program, work):
    report = report_of(xref, program, work)
    with open(program, "rb") as f:
        lines = program_lines(f.read())
    numbered = [int(LINE.match(line).group(1)) for line in lines if LINE.match(line)]
    start = max(numbered, default=0) + 1
    if start + len(lines) > 65529:
        raise Failure(f"no numbers above line {start - 1} for {len(lines)} lines")
    run_dir = referee.fresh_dir(work, "renum")
    shutil.copyfile(program, os.path.join(run_dir, "IN.BAS"))
    result = referee.run_tool(renum, ["IN.BAS", "OUT.BAS", f"{start},,1"], run_dir)
    if result.returncode != 0:
        raise Failure(f"kv-renum failed\n{referee.describe(result)}")
    with open(os.path.join(run_dir, "OUT.BAS"), "rb") as f:
        renumbered = program_lines(f.read())
    if len(renumbered) != len(lines):
        raise Failure(f"{len(lines)} lines, {len(renumbered)} renumbered")

    listed = collections.defaultdict(collections.Counter)
    for target in report["references"]:
        for referral in target["from"]:
            listed[referral["line"]][target["line"]] += referral["times"]
    problems, changed_in_all = [], 0
    for index, (old, new) in enumerate(zip(lines, renumbered)):
        match = LINE.match(old)
        label = str(int(match.group(1))) if match else f"#{index + 1}"
        old_text = old[match.end():] if match else old
        new_text = new[LINE.match(new).end():]
        if skeleton(old_text).strip() != skeleton(new_text).strip():
            problems.append(f"line {label}: kv-renum changed more than numbers")
            continue
        changed = collections.Counter(
            before for before, after in zip(numbers_of(old_text), numbers_of(new_text))
            if before != after)
        changed_in_all += sum(changed.values())
        if changed != listed.get(label, collections.Counter()):
            problems.append(f"line {label}: kv-renum changed {dict(changed)}, "
                            f"the report lists {dict(listed.get(label, {}))}")
    if problems:
        raise Failure("\n".join(problems[:20]))
    print(f"{os.path.basename(program)} references: the {changed_in_all} "
          f"references kv-renum renumbers are the report's, line by line")


def code_parts(text):
    """The text in parts: (is_code, bytes), strings and comments apart."""
    parts, i, start = [], 0, 0
    while i < len(text):
        c = text[i:i + 1]
        if c == b'"':
            end = text.find(b'"', i + 1)
            end = len(text) if end < 0 else end + 1
            parts += [(True, text[start:i]), (False, text[i:end])]
            i = start = end
        elif c == b"'" or text[i:i + 3].upper() == b"REM" or text[i:i + 4].upper() == b"DATA":
            parts += [(True, text[start:i]), (False, text[i:])]
            return parts
        else:
            i += 1
    return parts + [(True, text[start:])]


GOSUB = re.compile(rb"(GOSUB|GO SUB)[ \t]*\d+(?:[ \t]*,[ \t]*\d*)*", re.IGNORECASE)


def traced_program(lines, names):
    """The program with the trace in front of every line and behind every
    GOSUB; None when a line would grow past the longest line."""
    fields = b"".join(b';"|";' + name.encode() for name in names)
    out = [b'0 WIDTH "LPT1:",255']
    for line in lines:
        match = LINE.match(line)
        number = match.group(1)
        trace = lambda mark: b'LPRINT "' + mark + b'";' + number + fields
        text = b""
        for is_code, part in code_parts(line[match.end():]):
            if is_code:
                part = GOSUB.sub(lambda m: m.group(0) + b":" + trace(b"R"), part)
            text += part
        traced = number + b" " + trace(b"@") + b":" + text
        if len(traced) > LONGEST_LINE:
            return None
        out.append(traced)
    return b"\r\n".join(out) + b"\r\n"


def run_traced(program_text, answers, run_dir):
    path = os.path.join(run_dir, "..", os.path.basename(run_dir) + ".BAS")
    with open(path, "wb") as f:
        f.write(program_text)
    shutil.copyfile(path, os.path.join(run_dir, referee.PROGRAM_NAME))
    stdin = open(answers, "rb") if answers else subprocess.DEVNULL
    try:
        result = subprocess.run(
            [referee.INTERPRETER, referee.PROGRAM_NAME, "-n", "-q", "-o=STDOUT:",
             "--lpt1=FILE:TRACE.TXT"],
            cwd=run_dir, env=referee.interpreter_env(run_dir), stdin=stdin,
            capture_output=True, timeout=referee.RUN_SECONDS)
    finally:
        if answers:
            stdin.close()
    trace_path = os.path.join(run_dir, "TRACE.TXT")
    trace = open(trace_path, "rb").read() if os.path.exists(trace_path) else b""
    return result.stdout, trace


def trace_round(lines, chosen, answers, original, work, round_number):
    """Runs the program traced for the chosen variables; returns the lines
    the trace passed and the problems it found."""
    names = [v["name"] for v in chosen]
    traced = traced_program(lines, names)
    screen, trace = run_traced(traced, answers,
                               referee.fresh_dir(work, f"traced{round_number}"))
    if screen != original:
        raise Failure("the traced program printed something else\n"
                      + referee.first_difference(original, screen, "screen output"))
    bare_next = {str(int(LINE.match(l).group(1))) for l in lines
                 if re.search(rb"\bNEXT[ \t]*(:|'|$|ELSE)", l, re.IGNORECASE)}
    points = []
    for row in trace.split(b"\r\n"):
        if row[:1] in (b"@", b"R"):
            fields = row[1:].split(b"|")
            points.append((row[:1], str(int(fields[0])), fields[1:]))
    problems, changes = [], 0
    for (_, line, before), (_, _, after) in zip(points, points[1:]):
        for variable, old, new in zip(chosen, before, after):
            if old == new:
                continue
            changes += 1
            set_on = {s["line"] for s in variable["set"]}
            steps = any(s["by"] == "FOR" for s in variable["set"]) and line in bare_next
            if line not in set_on and not steps:
                problems.append(f"{variable['name']} changed on line {line} "
                                f"({old!r} to {new!r}); the report sets it on "
                                f"{sorted(set_on)}")
    passed = {line for mark, line, _ in points if mark == b"@"}
    return passed, changes, problems


def check_variables(xref, program, answers, work):
    report = report_of(xref, program, work)
    with open(program, "rb") as f:
        lines = program_lines(f.read())
    if not all(LINE.match(line) for line in lines) or LINE.match(lines[0]).group(1) == b"0":
        raise Failure("the trace needs every line numbered and line 0 free")
    scalars = [v for v in report["variables"] if not v["array"]]
    # The variables set on the most lines first, as many at once as the
    # longest line leaves room for, in a few rounds.
    scalars.sort(key=lambda v: (-len(v["set"]), v["name"]))
    rounds = []
    while scalars and len(rounds) < 4:
        for count in range(min(TRACE_FIELDS, len(scalars)), 0, -1):
            if traced_program(lines, [v["name"] for v in scalars[:count]]):
                break
        else:
            raise Failure("a line would pass 255 characters with the trace")
        rounds.append(scalars[:count])
        scalars = scalars[count:]
    original = referee.run_program(program, answers, referee.fresh_dir(work, "run"))[0]
    problems, changes, passed, names = [], 0, set(), []
    for number, chosen in enumerate(rounds):
        round_passed, round_changes, round_problems = trace_round(
            lines, chosen, answers, original, work, number)
        passed |= round_passed
        changes += round_changes
        problems += round_problems
        names += [v["name"] for v in chosen]
    if changes == 0:
        raise Failure("the trace shows no change")
    # The lines the report finds unreachable are never passed.
    for run in report["unreachable"]:
        for line in run["lines"]:
            if line in passed:
                problems.append(f"line {line}, possibly unreachable after "
                                f"{run['after']}, was run")
    if problems:
        raise Failure("\n".join(problems[:20]))
    unreachable = sum(len(run["lines"]) for run in report["unreachable"])
    print(f"{os.path.basename(program)} variables: {changes} changes of "
          f"{', '.join(names)} over {len(passed)} lines run, each on a line "
          f"the report sets it on; {unreachable} lines possibly unreachable, "
          "none of them run")


def interpreter_convert(source, target, form, run_dir):
    result = subprocess.run([referee.INTERPRETER, source, target, f"--convert={form}"],
                            cwd=run_dir, env=referee.interpreter_env(run_dir),
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=referee.RUN_SECONDS)
    if result.returncode != 0 or not os.path.exists(os.path.join(run_dir, target)):
        raise Failure(f"the interpreter made no {target}\n{referee.describe(result)}")


def text_report(xref, name, run_dir):
    result = referee.run_tool(xref, [name, "REPORT.TXT"], run_dir)
    if result.returncode != 0:
        raise Failure(f"kv-xref {name} failed\n{referee.describe(result)}")
    with open(os.path.join(run_dir, "REPORT.TXT"), "rb") as f:
        return re.sub(rb"\*\* INPUT FILE: .* \*\*", b"", f.read(), count=1)


def check_tokenized(xref, program, work):
    run_dir = referee.fresh_dir(work, "tokenized")
    shutil.copyfile(program, os.path.join(run_dir, "P.BAS"))
    interpreter_convert("P.BAS", "TOKEN.BAS", "B", run_dir)
    interpreter_convert("TOKEN.BAS", "LISTED.BAS", "A", run_dir)
    tokenized = text_report(xref, "TOKEN.BAS", run_dir)
    listed = text_report(xref, "LISTED.BAS", run_dir)
    if tokenized != listed:
        raise Failure("the tokenized program's report is not its listing's\n"
                      + referee.first_difference(listed, tokenized, "report"))
    lines = re.search(rb"Lines +(\d+)", tokenized).group(1).decode()
    print(f"{os.path.basename(program)} tokenized: the report of its {lines} "
          "lines is the report of the interpreter's listing")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--xref", required=True)
    parser.add_argument("--renum")
    parser.add_argument("--work")
    parser.add_argument("program")
    parser.add_argument("check", choices=["references", "variables", "tokenized"])
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    candidate = os.path.splitext(program)[0] + ".answers"
    answers = candidate if os.path.exists(candidate) else None
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="xref-referee-")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        referee.ensure_interpreter()
        if args.check == "tokenized":
            check_tokenized(os.path.abspath(args.xref), program, work)
        elif args.check == "references":
            check_references(os.path.abspath(args.xref), os.path.abspath(args.renum),
                             program, work)
        else:
            check_variables(os.path.abspath(args.xref), program, answers, work)
    except Failure as failure:
        print(f"FAILED: {failure}\nruns kept in {work}", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

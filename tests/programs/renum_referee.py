#!/usr/bin/env python3
"""Holds kv-renum against the PC-BASIC interpreter's own RENUM.

Both start from the interpreter's spelling of the program: it loads the
program and saves it as text (C.BAS).  Then the interpreter renumbers C.BAS
with `RENUM new,old,step` and saves it again (I.BAS), and kv-renum renumbers
C.BAS with the same numbers (K.BAS).  The two must be byte-identical, except
where kv-renum deliberately does better than the interpreter:

  - a number compared with ERL, written first (IF 720 = ERL): the
    interpreter's RENUM leaves it, which breaks the error handler;
  - a number that ERL is compared with by < or > and that is no line
    (ERL > 425 between lines 420 and 430): the interpreter's RENUM leaves
    it, kv-renum moves it with the lines around it;
  - a keyword written together with its number (GOTO100): the interpreter
    reads it as a name and leaves it; kv-renum takes it for the keyword and
    the number, as kv-plain does, and renames such a name the same way
    wherever it stands;
  - the line that was line 0: the interpreter's RENUM writes it with two
    blanks behind its new number (10  REM), kv-renum with the one blank the
    line had;
  - the 0 of ERL + 0 = 210 and the 1 of ERL * 1 = 310, arithmetic that
    leaves ERL or its number as it is: the interpreter's RENUM takes them
    for lines too, and reports them as missing ones.

Every difference must be one of those, and kv-renum's number must do what
the number did before: an ERL comparison must tell the same lines apart,
a keyword's number must be the new number of its line.  The comparison
says which differences it found.  kv-renum
reports the same references to missing lines as the interpreter (with the
line's new number where the interpreter names its old one).  Where the
interpreter refuses the numbers ("Illegal function call"), kv-renum must
refuse too and leave its output as it was.

Where the interpreter's RENUM makes a line longer than the 255 characters
it loads (a longer number in front of a line as long as it takes), it
goes on, and its program no longer loads as it was; kv-renum must refuse
those numbers and leave its output as it was.

Then the renumbered program runs under the interpreter through the referee
(referee.py) and must do what the program as written does.  A program whose
lines lost their numbers to kv-plain is renumbered by kv-renum and checked by
its run alone, since the interpreter cannot load it.

Usage:
  renum_referee.py --renum PATH [--plain PATH] [--plain-options OPTS]
                   [--work DIR] [--relayout SEED] PROGRAM.bas CASE
  renum_referee.py --cases                  list the cases

The runs of a failed check are kept under --work.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
import referee  # noqa: E402

# Each numbered case gives the RENUM arguments for the program's line
# numbers (in order); None means no arguments at all.
def middle(numbers):
    old = numbers[len(numbers) // 2]
    before = numbers[len(numbers) // 2 - 1] if len(numbers) > 1 else -1
    return old, before


NUMBERED_CASES = {
    "defaults": lambda numbers: None,
    "step5": lambda numbers: "1000,,5",
    # The second half, packed right behind the first.
    "middle": lambda numbers: f"{middle(numbers)[1] + 1},{middle(numbers)[0]},1",
    # Refused by both whenever line 100 or above comes before the middle.
    "100-middle": lambda numbers: f"100,{middle(numbers)[0]},1",
    # Refused by both for a program of more than six lines.
    "past-last": lambda numbers: "65000,,100",
}
# kv-plain takes the numbers nothing refers to; kv-renum numbers every line.
PLAIN_CASES = {
    "plain": ("", None),
    "plain-CT": ("/C/T", "1000,,5"),
}
INTERPRETER_REFUSAL = b"Illegal function call"
LONGEST_LINE = 255
LINE_TOO_LONG = "RENUMBERED LINE WOULD PASS 255 CHARACTERS"
UNTOUCHED = b"UNTOUCHED\r\n"
RUN_IN_KEYWORDS = ("GOTO", "GOSUB", "THEN", "ELSE", "RESTORE", "RESUME", "RETURN", "RUN")
UNDEFINED = re.compile(rb"Undefined line (\d+) in (\d+)")


class Failure(referee.Failure):
    pass


def interpreter(run_dir, commands):
    """Runs interpreter commands in run_dir; returns what it printed."""
    result = subprocess.run([referee.INTERPRETER, "-q", "-n", "-o=STDOUT:",
                             f"--exec={commands}:SYSTEM"],
                            cwd=run_dir, env=referee.interpreter_env(run_dir),
                            stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=referee.RUN_SECONDS)
    return result.stdout + result.stderr


def interpreter_spelling(program, work):
    """C.BAS: the program as the interpreter saves it after loading it."""
    run_dir = referee.fresh_dir(work, "spelling")
    shutil.copyfile(program, os.path.join(run_dir, "P.BAS"))
    interpreter(run_dir, 'LOAD "P.BAS":SAVE "C.BAS",A')
    path = os.path.join(run_dir, "C.BAS")
    if not os.path.exists(path):
        raise Failure("the interpreter did not save the program it loaded")
    return path


def records(text):
    """The lines of a DOS text, without line ends and end marker."""
    text = text.split(b"\x1a", 1)[0]
    return [line for line in text.split(b"\r\n") if line]


def line_numbers(lines):
    return [int(re.match(rb"\d+", line).group(0)) for line in lines]


def interpreter_renum(c_bas, arguments, work):
    run_dir = referee.fresh_dir(work, "interpreter-renum")
    shutil.copyfile(c_bas, os.path.join(run_dir, "C.BAS"))
    command = "RENUM" + (f" {arguments}" if arguments else "")
    said = interpreter(run_dir, f'LOAD "C.BAS":{command}:SAVE "I.BAS",A')
    with open(os.path.join(run_dir, "I.BAS"), "rb") as f:
        return f.read(), said


def kv_renum(renum, c_bas, arguments, work):
    run_dir = referee.fresh_dir(work, "kv-renum")
    shutil.copyfile(c_bas, os.path.join(run_dir, "C.BAS"))
    out = os.path.join(run_dir, "K.BAS")
    with open(out, "wb") as f:
        f.write(UNTOUCHED)
    args = ["C.BAS", "K.BAS"] + ([arguments] if arguments else [])
    result = referee.run_tool(renum, args, run_dir)
    with open(out, "rb") as f:
        return f.read(), result


def in_code(before):
    """Whether what stands behind `before`, the start of a line of the
    interpreter's spelling, is code: not inside a string literal, a comment
    or the items of a DATA statement."""
    quoted = False
    statement = 0
    for i in range(len(before)):
        c = before[i:i + 1]
        if quoted:
            quoted = c != b'"'
        elif c == b'"':
            quoted = True
        elif c == b"'":
            return False
        elif c == b":":
            statement = i + 1
        elif before[i:i + 3] == b"REM" and not re.match(rb"[A-Z0-9.]", before[i - 1:i] if i else b"") \
                and not re.match(rb"[A-Z0-9.]", before[i + 3:i + 4]):
            return False
    return not quoted and not re.match(rb"(?:\d+)?\s*DATA(?![A-Z0-9.])", before[statement:])


COMPARE = {
    b"=": lambda a, b: a == b, b"<>": lambda a, b: a != b, b"><": lambda a, b: a != b,
    b"<": lambda a, b: a < b, b">": lambda a, b: a > b,
    b"<=": lambda a, b: a <= b, b"=<": lambda a, b: a <= b,
    b">=": lambda a, b: a >= b, b"=>": lambda a, b: a >= b,
}
OP = rb"(<>|><|<=|=<|>=|=>|<|>|=)"
# Arithmetic that leaves ERL or its number as it is, and the parentheses
# around either: (ERL + 0) = (210) compares ERL with 210.
IDENTITY = rb"(?:[ \t)]*(?:[-+][ \t]*0|[*/\\^][ \t]*1)(?![\d.]))*"
# The comparisons that order lines; <> and >< only tell one line from the rest.
ORDERING = rb"(?:<=|=<|>=|=>|<|>)"


def erl_comparison(before, after):
    """The operator of the ERL comparison the number stands in, and whether
    the number comes first; None when it stands in none."""
    first = re.match(IDENTITY + rb"[ \t)]*" + OP + rb"[ \t(]*ERL(?![A-Z0-9.])", after)
    if first and not re.search(rb"[A-Z0-9.]$", before):
        return first.group(1), True
    second = re.search(rb"(?<![A-Z0-9.])ERL" + IDENTITY + rb"[ \t)]*" + OP +
                       rb"[ \t(+]*$", before)
    if second:
        return second.group(1), False
    return None


def tells_lines_apart_alike(op, number_first, old, new, lines):
    """Whether ERL compared with `new` in the renumbered program is true on
    the same lines as ERL compared with `old` before."""
    def holds(line, number):
        return COMPARE[op](number, line) if number_first else COMPARE[op](line, number)
    return all(holds(line_old, old) == holds(line_new, new) for line_old, line_new in lines)


def allowance(before, after, interpreter_number, kv_number, old_to_new):
    """Which deliberate difference explains kv-renum's number where the
    interpreter wrote its own, or None."""
    if not in_code(before):
        return None
    old, new = int(interpreter_number), int(kv_number)
    comparison = erl_comparison(before, after)
    if comparison:
        op, number_first = comparison
        if not tells_lines_apart_alike(op, number_first, old, new, old_to_new.items()):
            return None
        if number_first:
            return "number-first ERL comparison"
        return "ERL comparison with a number between lines" if old not in old_to_new else None
    keywords = b"|".join(k.encode() for k in RUN_IN_KEYWORDS)
    if old_to_new.get(old) == new and \
            re.search(rb"(?<![A-Z0-9.])(?:" + keywords + rb")$", before):
        return "keyword written together with its number"
    return None


def line_zero_blank(c_line, i_line, k_line):
    """Whether the lines differ only by the interpreter's extra blank behind
    the new number of what was line 0."""
    number = re.match(rb"\d+", k_line)
    return bool(number) and re.match(rb"0\D", c_line) is not None and \
        i_line == k_line[:number.end()] + b" " + k_line[number.end():]


def explain_line(i_line, k_line, old_to_new):
    """The allowed differences between the interpreter's line and
    kv-renum's, or a Failure when one is not allowed."""
    i_parts = re.split(rb"(\d+)", i_line)
    k_parts = re.split(rb"(\d+)", k_line)
    if len(i_parts) != len(k_parts) or i_parts[0::2] != k_parts[0::2] or \
            i_parts[1] != k_parts[1]:
        raise Failure(f"kv-renum wrote\n  {k_line.decode('latin-1')}\n"
                      f"where the interpreter wrote\n  {i_line.decode('latin-1')}")
    found = []
    for index in range(3, len(i_parts), 2):
        if i_parts[index] == k_parts[index]:
            continue
        before = b"".join(k_parts[:index])
        after = b"".join(k_parts[index + 1:])
        why = allowance(before, after, i_parts[index], k_parts[index], old_to_new)
        if why is None:
            raise Failure(f"kv-renum wrote {k_parts[index].decode()} where the "
                          f"interpreter wrote {i_parts[index].decode()}, which no "
                          f"deliberate difference explains:\n  kv-renum:    "
                          f"{k_line.decode('latin-1')}\n  interpreter: "
                          f"{i_line.decode('latin-1')}")
        found.append(f"{why}: {i_parts[index].decode()} -> {k_parts[index].decode()} "
                     f"in {k_line.decode('latin-1')}")
    return found


def compare_texts(c_text, i_text, k_text):
    c_lines, i_lines, k_lines = records(c_text), records(i_text), records(k_text)
    if not (len(c_lines) == len(i_lines) == len(k_lines)):
        raise Failure(f"{len(k_lines)} lines from kv-renum, {len(i_lines)} from "
                      f"the interpreter, {len(c_lines)} before")
    if not k_text.endswith(b"\r\n\x1a"):
        raise Failure("kv-renum's output does not end in CR LF and ^Z")
    old_to_new = dict(zip(line_numbers(c_lines), line_numbers(i_lines)))
    allowed = []
    for c_line, i_line, k_line in zip(c_lines, i_lines, k_lines):
        if i_line == k_line:
            continue
        if line_zero_blank(c_line, i_line, k_line):
            allowed.append("the interpreter's extra blank behind line 0's new "
                           f"number in {k_line.decode('latin-1')}")
            continue
        allowed += explain_line(i_line, k_line, old_to_new)
    return allowed, old_to_new


def identity_operand(target, line):
    """Whether `target` (0 or 1) stands in the line as the operand of
    arithmetic that leaves ERL or the number it is compared with as it is:
    ERL + 0, 210 * 1."""
    ops = {b"0": rb"[-+]", b"1": rb"[*/\\^]"}.get(target)
    return ops is not None and b"ERL" in line and re.search(
        rb"(?:ERL|\d)[ \t)]*" + ops + rb"[ \t]*" + target + rb"(?![\d.])", line) is not None


def compare_reports(said, kv_stderr, c_text, k_text, old_to_new):
    """kv-renum reports what the interpreter reports, except a RESUME 0
    (kv-renum knows that 0 names no line), a number between lines that ERL
    is compared with by < or > (kv-renum moves it), the 0 and 1 of
    arithmetic that leaves ERL or its number as it is (no line at all), and
    the numbers of keywords written together with them and of ERL
    comparisons written number first, which only kv-renum reads."""
    c_lines = {n: line for n, line in zip(line_numbers(records(c_text)), records(c_text))}
    expected = []
    for target, old in UNDEFINED.findall(said):
        line = c_lines.get(int(old), b"")
        if target == b"0" and re.search(rb"RESUME\s*0(?!\d)", line):
            continue
        if identity_operand(target, line):
            continue
        if re.search(rb"ERL\s*" + ORDERING + rb"\s*" + target + rb"(?!\d)", line) or \
                re.search(rb"(?<![\d.])" + target + rb"\s*" + ORDERING + rb"\s*ERL", line):
            continue
        expected.append((int(target), old_to_new[int(old)]))
    k_lines = {n: line for n, line in zip(line_numbers(records(k_text)), records(k_text))}
    keywords = "|".join(RUN_IN_KEYWORDS)
    reported = []
    for target, line in UNDEFINED.findall(kv_stderr):
        run_in = re.search(rf"(?<![A-Z0-9.])(?:{keywords}){target.decode()}(?!\d)".encode(),
                           k_lines.get(int(line), b""))
        # The interpreter reads no line number in front of ERL at all.
        number_first = re.search(rb"(?<![\d.])" + target + rb"\s*" + OP + rb"\s*ERL",
                                 k_lines.get(int(line), b""))
        if not run_in and not number_first:
            reported.append((int(target), int(line)))
    if sorted(expected) != sorted(reported):
        raise Failure(f"references to missing lines: the interpreter reports "
                      f"{sorted(expected)} (by new number), kv-renum {sorted(reported)}")
    return len(reported)


def numbered_case(tools, program, answers, case, work, seed):
    if seed is not None:
        program, _ = referee.laid_out_anew(program, answers, seed, work)
    c_bas = interpreter_spelling(program, work)
    with open(c_bas, "rb") as f:
        c_text = f.read()
    arguments = NUMBERED_CASES[case](line_numbers(records(c_text)))
    shown = f"RENUM {arguments}" if arguments else "RENUM"
    i_text, said = interpreter_renum(c_bas, arguments, work)
    k_text, result = kv_renum(tools["renum"], c_bas, arguments, work)

    if INTERPRETER_REFUSAL in said:
        if result.returncode != 1 or k_text != UNTOUCHED:
            raise Failure(f"the interpreter refuses {shown}; kv-renum should refuse "
                          f"it too and leave its output alone\n{referee.describe(result)}")
        print(f"{shown}: refused by the interpreter and by kv-renum "
              f"({result.stderr.decode('latin-1').strip()})")
        return
    longest = max((len(line) for line in records(i_text)), default=0)
    if longest > LONGEST_LINE:
        if result.returncode != 1 or k_text != UNTOUCHED or \
                LINE_TOO_LONG not in result.stderr.decode("latin-1"):
            raise Failure(f"the interpreter's {shown} makes a line of {longest} "
                          f"characters, which it does not load; kv-renum should refuse "
                          f"and leave its output alone\n{referee.describe(result)}")
        print(f"{shown}: the interpreter makes a line of {longest} characters, which it "
              f"does not load; kv-renum refuses")
        return
    if result.returncode != 0:
        raise Failure(f"kv-renum {arguments or ''} failed\n{referee.describe(result)}")
    allowed, old_to_new = compare_texts(c_text, i_text, k_text)
    undefined = compare_reports(said, result.stderr, c_text, k_text, old_to_new)
    if allowed:
        print(f"{shown}: the same as the interpreter's but for {len(allowed)} "
              f"deliberate difference{'s' if len(allowed) > 1 else ''}:")
        for line in allowed:
            print(f"  {line}")
    else:
        print(f"{shown}: byte-identical with the interpreter's")
    if undefined:
        print(f"  and the same {undefined} references to missing lines reported")
    run_renumbered(tools, program, answers, [("renum", arguments or "")], work)


def run_renumbered(tools, program, answers, steps, work):
    """The referee's run: the renumbered program must do what the program
    as written does."""
    name = ", then ".join(f"kv-{tool} {options}".rstrip() for tool, options in steps)
    referee.CHAINS[name] = steps
    referee.referee(tools, program, answers, name, work)


def plain_case(tools, program, answers, case, work, seed, plain_options):
    options, arguments = PLAIN_CASES[case]
    options = (plain_options or "") + options
    if seed is not None:
        program, _ = referee.laid_out_anew(program, answers, seed, work)
    run_renumbered(tools, program, answers,
                   [("plain", options), ("renum", arguments or "")], work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renum", help="the kv-renum executable")
    parser.add_argument("--plain", help="the kv-plain executable (plain cases)")
    parser.add_argument("--plain-options", default="",
                        help="kv-plain options every plain case adds, such as /L")
    parser.add_argument("--work", help="directory for the runs (emptied first)")
    parser.add_argument("--answers")
    parser.add_argument("--relayout", type=int, metavar="SEED")
    parser.add_argument("--cases", action="store_true")
    parser.add_argument("program", nargs="?")
    parser.add_argument("case", nargs="?", choices=sorted({**NUMBERED_CASES, **PLAIN_CASES}))
    args = parser.parse_args()
    if args.cases:
        print("\n".join(list(NUMBERED_CASES) + list(PLAIN_CASES)))
        return 0
    if not (args.program and args.case and args.renum):
        parser.error("--renum, a program and a case are needed")
    tools = {"renum": os.path.abspath(args.renum)}
    if args.plain:
        tools["plain"] = os.path.abspath(args.plain)
    program = os.path.abspath(args.program)
    answers = args.answers
    if answers is None:
        candidate = os.path.splitext(program)[0] + ".answers"
        answers = candidate if os.path.exists(candidate) else None
    answers = os.path.abspath(answers) if answers else None

    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="renum-")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        referee.ensure_interpreter()
        label = f"{os.path.basename(program)} {args.case}"
        if args.relayout is not None:
            label += f" laid out anew (seed {args.relayout})"
        print(label)
        if args.case in PLAIN_CASES:
            plain_case(tools, program, answers, args.case, work, args.relayout,
                       args.plain_options)
        else:
            numbered_case(tools, program, answers, args.case, work, args.relayout)
    except referee.Failure as failure:
        print(f"FAILED: {failure}\nruns kept in {work}", file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs a BASIC program under the PC-BASIC interpreter as written and after a
chain of the KV tools, and requires the same behaviour from both.

The promise of the tools is that a rewritten program still does exactly what
it did.  Comparing records with expected records only shows that the rules
were followed; running both programs with the same answers shows that the
promise holds.  "The same" means: the same bytes on standard output and the
same files left behind in the working directory.

Usage:
  referee.py TOOLS [--work DIR] [--answers FILE] [--relayout SEED] PROGRAM.bas CHAIN
                                            run the program through one chain
  referee.py TOOLS [--work DIR] --tokenized PROGRAM.bas
                                            its tokenized form is refused
  referee.py --ensure-interpreter           install PC-BASIC if it is missing
  referee.py --chains                       list the chain names

TOOLS are --plain PATH, --tally PATH and --short PATH, the executables a
chain needs.  The answers default to PROGRAM.answers beside the program.
Each chain step and each interpreter run happens in a fresh directory under
--work (default: a temporary directory), so that nothing one run leaves
behind can change the next; the directories of a failed run are kept.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The tests run from the source tree, which they leave as they found it.
sys.dont_write_bytecode = True
from relayout import relayout  # noqa: E402

INTERPRETER = "pcbasic"
INTERPRETER_PACKAGE = "python3-pcbasic"
# A broken program may loop forever; a sound one ends within seconds.
RUN_SECONDS = 60
TOOL_SECONDS = 60

# Each chain is a list of steps; a step is (tool, options).  kv-tally always
# follows kv-plain, because kv-plain's output is meant to be numbered again.
CHAINS = {
    "plain": [("plain", ""), ("tally", "")],
    "plain-I": [("plain", "/I"), ("tally", "")],
    "plain-C": [("plain", "/C"), ("tally", "")],
    "plain-R": [("plain", "/R"), ("tally", "")],
    "plain-CT": [("plain", "/C/T"), ("tally", "")],
    "plain-CRT": [("plain", "/C/R/T"), ("tally", "")],
    "plain-LC": [("plain", "/L/C"), ("tally", "")],
    "plain-IR": [("plain", "/I/R"), ("tally", "")],
    "short": [("short", "")],
    "plain-CRT-short": [("plain", "/C/R/T"), ("tally", ""), ("short", "")],
    # A program written in lower case keeps its line numbers only with /L,
    # so it takes every kv-plain chain with /L added.
    "plain-L": [("plain", "/L"), ("tally", "")],
    "plain-LI": [("plain", "/L/I"), ("tally", "")],
    "plain-LR": [("plain", "/L/R"), ("tally", "")],
    "plain-LCT": [("plain", "/L/C/T"), ("tally", "")],
    "plain-LCRT": [("plain", "/L/C/R/T"), ("tally", "")],
    "plain-LIR": [("plain", "/L/I/R"), ("tally", "")],
    "plain-LCRT-short": [("plain", "/L/C/R/T"), ("tally", ""), ("short", "")],
}

# The same chains on the program saved with Linux line ends (LF alone, no
# end marker), as a Linux editor leaves it: every result must keep them,
# and the program must still run as it did.
LINUX_PREFIX = "lf-"
LINUX_CHAINS = {LINUX_PREFIX + name: CHAINS[name]
                for name in ("plain", "plain-CRT-short", "plain-L", "plain-LCRT-short")}

# /R puts the shared RETURN on line 2, so a program that starts on line 1 or 2
# cannot take it; kv-plain refuses such a program by design.
R_REFUSAL = "ERROR - STARTING LINE NUMBER NOT >2 AND /R SPECIFIED"
# Without /L, kv-plain does not see the jumps of a program written in lower
# case, and the lines they name would lose their numbers: it refuses such a
# program, naming the first of those lines, rather than break it.
LOWER_CASE_REFUSAL = re.compile(
    r"ERROR - LINE \d+ WOULD LOSE ITS NUMBER, WHICH A LOWER CASE VERB NEEDS "
    r"\(USE /L\)")
LOWER_CASE_REFUSED_CHAINS = {"plain-without-L": [("plain", ""), ("tally", "")]}
ALL_CHAINS = {**CHAINS, **LINUX_CHAINS, **LOWER_CASE_REFUSED_CHAINS}
BINARY_MESSAGES = {
    "plain": "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE\n",
    "tally": "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!\n",
    "short": "ERROR - BINARY SOURCE FILE - INPUT FILE MUST BE AN ASCII FILE!\n",
}
PROGRAM_NAME = "PROG.BAS"
# How the interpreter reports an untrapped error: its message in mixed case
# and the line, as in "Syntax error in 80" (the programs print upper case).
INTERPRETER_STOP = re.compile(rb"^[A-Z][a-z]+(?: [A-Za-z]+)* in \d+", re.MULTILINE)


class Failure(Exception):
    pass


def ensure_interpreter():
    if shutil.which(INTERPRETER):
        return
    print(f"{INTERPRETER} is missing: installing {INTERPRETER_PACKAGE}")
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", INTERPRETER_PACKAGE],
                   check=True, env=env)
    if not shutil.which(INTERPRETER):
        raise Failure(f"{INTERPRETER} still missing after installing {INTERPRETER_PACKAGE}")


def first_line_number(program):
    with open(program, "rb") as f:
        for record in f:
            match = re.match(rb"\s*(\d+)", record)
            if match:
                return int(match.group(1))
            if record.strip():
                return None
    return None


def fresh_dir(work, name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run_tool(exe, args, cwd):
    # stdin and stdout are not a terminal, so the tools write their plain
    # messages only; TERM=dumb makes sure of it.
    env = dict(os.environ, TERM="dumb")
    try:
        return subprocess.run([exe] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TOOL_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure(f"{os.path.basename(exe)} {' '.join(args)} did not end "
                      f"within {TOOL_SECONDS} s")


def describe(result):
    return (f"exit code {result.returncode}\n"
            f"stdout: {result.stdout.decode('latin-1')!r}\n"
            f"stderr: {result.stderr.decode('latin-1')!r}")


def with_linux_line_ends(program, work):
    """Writes the program with LF alone at the end of each line, and no end
    marker, and returns its path: CR LF becomes LF, and in a file whose CRs
    alone end its lines, each CR."""
    with open(program, "rb") as f:
        text = f.read()
    text = text.split(b"\x1a", 1)[0]
    text = text.replace(b"\r\n", b"\n") if b"\n" in text else text.replace(b"\r", b"\n")
    path = os.path.join(fresh_dir(work, "linux"), "LINUX.BAS")
    with open(path, "wb") as f:
        f.write(text)
    return path


def check_linux_text(path, label):
    """A result of a program with Linux line ends has them too."""
    with open(path, "rb") as f:
        text = f.read()
    if b"\r\n" in text or text.endswith(b"\x1a") or (text and b"\n" not in text):
        raise Failure(f"{label}: the result of a file with LF line ends does not keep "
                      f"them: {text[:80]!r}")


def apply_chain(tools, program, steps, work, linux=False):
    """Runs the chain's steps one after the other, each in its own directory.
    Returns the path of the transformed program."""
    current = program
    for index, (tool, options) in enumerate(steps, 1):
        step_dir = fresh_dir(work, f"step{index}-{tool}")
        source = os.path.join(step_dir, "IN.BAS")
        shutil.copyfile(current, source)
        args = ["IN.BAS", "OUT.BAS"] + ([options] if options else [])
        result = run_tool(tools[tool], args, step_dir)
        if result.returncode != 0:
            raise Failure(f"step {index}: kv-{tool} {' '.join(args)} failed\n{describe(result)}")
        current = os.path.join(step_dir, "OUT.BAS")
        if linux:
            check_linux_text(current, f"step {index}: kv-{tool} {' '.join(args)}")
    return current


def interpreter_env(run_dir):
    """The interpreter keeps its settings and a session file under the home
    directory; runs side by side must not share them, and none may depend on
    what an earlier run left there.  So each run gets a home of its own,
    beside its working directory (whose files are compared)."""
    home = run_dir.rstrip(os.sep) + "-home"
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, LC_ALL="C.UTF-8", PYTHONIOENCODING="utf-8")
    return env


def run_program(program, answers, run_dir):
    """Runs the program in run_dir with the answers on standard input; returns
    the screen output, the files the program left in run_dir and whether the
    run ended by itself."""
    shutil.copyfile(program, os.path.join(run_dir, PROGRAM_NAME))
    stdin = open(answers, "rb") if answers else subprocess.DEVNULL
    try:
        result = subprocess.run([INTERPRETER, PROGRAM_NAME, "-n", "-q", "-o=STDOUT:"],
                                cwd=run_dir, env=interpreter_env(run_dir), stdin=stdin,
                                capture_output=True, timeout=RUN_SECONDS)
        output, ended = result.stdout, True
    except subprocess.TimeoutExpired as e:
        output = (e.stdout or b"") + f"\n[still running after {RUN_SECONDS} s]\n".encode()
        ended = False
    finally:
        if answers:
            stdin.close()
    files = {}
    for name in sorted(os.listdir(run_dir)):
        if name != PROGRAM_NAME:
            with open(os.path.join(run_dir, name), "rb") as f:
                files[name] = f.read()
    return output, files, ended


def first_difference(expected, actual, label):
    exp_lines = expected.decode("latin-1").splitlines(keepends=True)
    act_lines = actual.decode("latin-1").splitlines(keepends=True)
    for number, (e, a) in enumerate(zip(exp_lines, act_lines), 1):
        if e != a:
            break
    else:
        number = min(len(exp_lines), len(act_lines)) + 1
    diff = "".join(list(difflib.unified_diff(exp_lines, act_lines, "as written",
                                             "transformed", n=2))[:60])
    return f"{label} differs from line {number} on:\n{diff}"


def laid_out_anew(program, answers, seed, work):
    """Writes the program laid out anew under the seed and returns its path
    and its run, after checking that the interpreter runs it exactly as the
    original."""
    with open(program, "rb") as f:
        text = relayout(f.read().decode("latin-1"), seed)
    path = os.path.join(fresh_dir(work, "relayout"), "RELAID.BAS")
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))
    original = run_program(program, answers, fresh_dir(work, "run-before-relayout"))
    relaid = run_program(path, answers, fresh_dir(work, "run-after-relayout"))
    if original != relaid:
        raise Failure("the new layout changed what the program does (a fault of "
                      f"relayout.py, not of the tools)\n"
                      + first_difference(original[0], relaid[0], "screen output"))
    return path, relaid


def referee(tools, program, answers, chain, work, seed=None):
    label = f"{os.path.basename(program)} {chain}"
    expected = None
    if seed is not None:
        label += f" laid out anew (seed {seed})"
        program, expected = laid_out_anew(program, answers, seed, work)
    if chain in LOWER_CASE_REFUSED_CHAINS:
        return expect_lower_case_refusal(tools, program, work, label)
    linux = chain.startswith(LINUX_PREFIX)
    if linux:
        # The program as written is the one with Linux line ends.
        program, expected = with_linux_line_ends(program, work), None
    steps = LINUX_CHAINS[chain] if linux else CHAINS[chain]
    first = first_line_number(program)
    if any(tool == "plain" and "/R" in options.upper() for tool, options in steps) \
            and first is not None and first <= 2:
        return expect_r_refusal(tools, program, steps, work, label)

    transformed = apply_chain(tools, program, steps, work, linux)
    if expected is None:
        expected = run_program(program, answers, fresh_dir(work, "run-original"))
    expected_out, expected_files, ended = expected
    if not ended or not expected_out:
        # Two runs that hang alike, or print nothing alike, would prove nothing.
        raise Failure(f"the program as written must end and print something; it printed "
                      f"{len(expected_out)} bytes{'' if ended else ' and did not end'}")
    stopped = INTERPRETER_STOP.search(expected_out)
    if stopped:
        # Nor would two runs that stop alike on the same untrapped error.
        raise Failure("the program as written stopped with an error: "
                      + stopped.group(0).decode("latin-1").strip())
    actual_out, actual_files, _ = run_program(transformed, answers,
                                              fresh_dir(work, "run-transformed"))
    problems = []
    if expected_out != actual_out:
        problems.append(first_difference(expected_out, actual_out, "screen output"))
    if sorted(expected_files) != sorted(actual_files):
        problems.append(f"files left behind differ: {sorted(expected_files)} "
                        f"as written, {sorted(actual_files)} transformed")
    else:
        for name in expected_files:
            if expected_files[name] != actual_files[name]:
                problems.append(first_difference(expected_files[name], actual_files[name],
                                                 f"file {name}"))
    if problems:
        raise Failure("\n".join(problems) + f"\ntransformed program: {transformed}")
    print(f"{label}: same output "
          f"({len(expected_out)} bytes, {len(expected_files)} files)")


# What a refused run must leave in place of an output that existed before.
OLD_OUTPUT = b"10 PRINT \"OLD\"\r\n\x1a"


def untouched(step_dir, names):
    """The problems with the named files after a refused run: each must hold
    its old text, and no other file may have appeared."""
    problems = []
    for name in names:
        with open(os.path.join(step_dir, name), "rb") as f:
            if f.read() != OLD_OUTPUT:
                problems.append(f"{name} should be left as it was")
    strays = [n for n in os.listdir(step_dir) if n.startswith("$$kv")]
    if strays:
        problems.append(f"temporary files left behind: {strays}")
    return problems


def expect_r_refusal(tools, program, steps, work, label):
    """A program that starts on line 1 or 2 cannot take /R: kv-plain must say
    so, end with exit code 1 and leave its output file as it was."""
    tool, options = next(s for s in steps if s[0] == "plain")
    step_dir = fresh_dir(work, "refusal")
    shutil.copyfile(program, os.path.join(step_dir, "IN.BAS"))
    with open(os.path.join(step_dir, "OUT.BAS"), "wb") as f:
        f.write(OLD_OUTPUT)
    result = run_tool(tools["plain"], ["IN.BAS", "OUT.BAS", options], step_dir)
    if result.returncode != 1 or R_REFUSAL not in result.stderr.decode("latin-1"):
        raise Failure(f"kv-plain {options} on a program starting on line "
                      f"{first_line_number(program)}: expected {R_REFUSAL!r} and exit 1\n"
                      f"{describe(result)}")
    problems = untouched(step_dir, ["OUT.BAS"])
    if problems:
        raise Failure("kv-plain /R refusal: " + "; ".join(problems))
    print(f"{label}: /R refused by design ({R_REFUSAL})")


def expect_lower_case_refusal(tools, program, work, label):
    """A program whose jumps are written in lower case, given to kv-plain
    without /L: refused with exit code 1, its output left as it was."""
    step_dir = fresh_dir(work, "refusal")
    shutil.copyfile(program, os.path.join(step_dir, "IN.BAS"))
    with open(os.path.join(step_dir, "OUT.BAS"), "wb") as f:
        f.write(OLD_OUTPUT)
    result = run_tool(tools["plain"], ["IN.BAS", "OUT.BAS"], step_dir)
    said = LOWER_CASE_REFUSAL.search(result.stderr.decode("latin-1"))
    if result.returncode != 1 or not said:
        raise Failure(f"kv-plain without /L on a program in lower case: expected "
                      f"{LOWER_CASE_REFUSAL.pattern!r} and exit 1\n{describe(result)}")
    problems = untouched(step_dir, ["OUT.BAS"])
    if problems:
        raise Failure("kv-plain refusal without /L: " + "; ".join(problems))
    print(f"{label}: refused without /L ({said.group(0)})")


def tokenized(tools, program, work):
    """A program saved by the interpreter in its tokenized form is refused by
    all three tools with their binary-source message and exit code 1; the
    output file (and kv-short's report) is left as it was."""
    make_dir = fresh_dir(work, "tokenize")
    shutil.copyfile(program, os.path.join(make_dir, PROGRAM_NAME))
    result = subprocess.run([INTERPRETER, PROGRAM_NAME, "--convert=B", "TOKEN.BAS"],
                            cwd=make_dir, env=interpreter_env(make_dir),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS)
    token_file = os.path.join(make_dir, "TOKEN.BAS")
    with open(token_file, "rb") as f:
        first_byte = f.read(1)
    if result.returncode != 0 or first_byte != b"\xff":
        raise Failure(f"the interpreter made no tokenized file (first byte {first_byte!r})\n"
                      f"{describe(result)}")
    problems = []
    for tool, extra in (("plain", []), ("tally", []), ("short", []), ("short", ["REPORT.TXT"])):
        step_dir = fresh_dir(work, f"refuse-{tool}{len(extra)}")
        shutil.copyfile(token_file, os.path.join(step_dir, "TOKEN.BAS"))
        for name in ["OUT.BAS"] + extra:
            with open(os.path.join(step_dir, name), "wb") as f:
                f.write(OLD_OUTPUT)
        args = ["TOKEN.BAS", "OUT.BAS"] + extra
        result = run_tool(tools[tool], args, step_dir)
        stderr = result.stderr.decode("latin-1")
        label = f"kv-{tool} {' '.join(args)}"
        if result.returncode != 1:
            problems.append(f"{label}: exit code {result.returncode}, expected 1")
        if BINARY_MESSAGES[tool] not in stderr:
            problems.append(f"{label}: expected {BINARY_MESSAGES[tool]!r} on stderr\n"
                            f"{describe(result)}")
        problems += [f"{label}: {p}" for p in untouched(step_dir, ["OUT.BAS"] + extra)]
        with open(os.path.join(step_dir, "TOKEN.BAS"), "rb") as f, open(token_file, "rb") as g:
            if f.read() != g.read():
                problems.append(f"{label}: the input file was changed")
    if problems:
        raise Failure("\n".join(problems))
    print(f"tokenized {os.path.basename(program)} ({os.path.getsize(token_file)} bytes) "
          "refused by kv-plain, kv-tally and kv-short")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plain")
    parser.add_argument("--tally")
    parser.add_argument("--short")
    parser.add_argument("--work", help="directory for the runs (emptied first)")
    parser.add_argument("--answers", help="answers file (default: PROGRAM.answers if present)")
    parser.add_argument("--ensure-interpreter", action="store_true")
    parser.add_argument("--chains", action="store_true")
    parser.add_argument("--tokenized", action="store_true")
    parser.add_argument("--relayout", type=int, metavar="SEED",
                        help="run the program laid out anew under SEED instead")
    parser.add_argument("program", nargs="?")
    parser.add_argument("chain", nargs="?", choices=sorted(ALL_CHAINS))
    args = parser.parse_args()

    try:
        if args.chains:
            print("\n".join(ALL_CHAINS))
            return 0
        ensure_interpreter()
        if args.ensure_interpreter:
            return 0
        if not args.program:
            parser.error("a program is needed")
        tools = {name: os.path.abspath(path) for name, path in
                 (("plain", args.plain), ("tally", args.tally), ("short", args.short)) if path}
        program = os.path.abspath(args.program)
        answers = args.answers
        if answers is None:
            candidate = os.path.splitext(program)[0] + ".answers"
            answers = candidate if os.path.exists(candidate) else None
        answers = os.path.abspath(answers) if answers else None

        # The runs are kept only when they show a failure.
        keep = False
        work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="referee-")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        try:
            if args.tokenized:
                tokenized(tools, program, work)
            else:
                if not args.chain:
                    parser.error("a chain is needed")
                referee(tools, program, answers, args.chain, work, args.relayout)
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

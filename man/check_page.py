#!/usr/bin/env python3
"""Checks one manual page against its program.

    check_page.py PAGE PROGRAM [--suite NAME...]

The page must format with man-db without a single warning from groff, pass
groff's own warnings and mandoc's lint without a word, have every section a
reader looks for, and name every option that the program's own usage text
lists (the text the built program prints when it is started without
arguments), the environment that every program reads, and in SEE ALSO the
other programs of the suite (--suite).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
            "FILES", "ENVIRONMENT", "EXAMPLES", "BUGS", "SEE ALSO"]

# What the status screen of every program reads (common/console.cc): the
# terminal, whether to colour, and the locale's character set.
SHARED_ENVIRONMENT = ["TERM", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG"]

# An option as a usage text writes it: /c or /? in the DOS manner, -h or
# --help in the Unix manner; never part of a word such as KV-PLAIN or
# and/or.
OPTION = re.compile(r"(?<![\w/-])(/[A-Za-z?]|--?[A-Za-z][\w-]*)(?![\w])")


def render(page):
    """The page as man shows it, and groff's warnings."""
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    env.pop("MAN_KEEP_FORMATTING", None)
    done = subprocess.run(
        ["man", "--warnings=w", "-E", "UTF-8", "-l", page],
        capture_output=True, env=env, check=False)
    # Bold and underlined letters as overstrikes, should man keep them.
    text = re.sub(r".\x08", "", done.stdout.decode("utf-8"))
    return done.returncode, text, done.stderr.decode("utf-8", "replace")


def lint(page):
    """What groff's warnings and mandoc's lint say of the page, each tool's
    words led by its name; a tool that is missing says so."""
    said = []
    for command in (["groff", "-ww", "-z", "-man", page],
                    ["mandoc", "-Tlint", page]):
        if shutil.which(command[0]) is None:
            said.append(f"{command[0]} is not installed (make deps installs "
                        f"it)")
            continue
        env = dict(os.environ, LC_ALL="C.UTF-8")
        done = subprocess.run(command, capture_output=True, env=env,
                              check=False)
        words = (done.stdout + done.stderr).decode("utf-8", "replace")
        if done.returncode != 0 or words.strip():
            said.append(f"{command[0]} (exit {done.returncode}):\n"
                        + words.rstrip())
    return said


def section_text(text, title):
    """The formatted text of one section, up to the next heading."""
    match = re.search(r"^" + re.escape(title) + r"\n(.*?)(?=^\S|\Z)", text,
                      re.MULTILINE | re.DOTALL)
    return match.group(1) if match else ""


def usage_text(program):
    done = subprocess.run([program], capture_output=True,
                          stdin=subprocess.DEVNULL, check=False)
    return (done.stdout + done.stderr).decode("latin-1")


def options_in(usage):
    return sorted(set(OPTION.findall(usage)))


def named_in(option, text):
    # The DOS options are read in either letter case (/c is /C).
    flags = re.IGNORECASE if option.startswith("/") else 0
    pattern = r"(?<![\w-])" + re.escape(option) + r"(?![\w])"
    return re.search(pattern, text, flags) is not None


def sections_in(source):
    found = []
    for line in source.splitlines():
        match = re.match(r'\.SH\s+"?([^"]*)"?\s*$', line)
        if match:
            found.append(match.group(1).strip())
    return found


def main(page, program, suite):
    problems = []
    status, text, warnings = render(page)
    if status != 0:
        problems.append(f"man exited with status {status}")
    if warnings.strip():
        problems.append("groff warns:\n" + warnings.rstrip())
    problems += lint(page)

    with open(page, encoding="utf-8") as source:
        sections = sections_in(source.read())
    for section in SECTIONS:
        if section not in sections:
            problems.append(f"no section {section}")

    usage = usage_text(program)
    if not usage.strip():
        problems.append(f"{program} printed no usage text")
    for option in options_in(usage):
        if not named_in(option, text):
            problems.append(f"the usage text lists {option}; the page does not")

    # A macro written inside a line of text is printed as it stands.
    for macro in re.findall(r"(?<=\s)\.(?:[BI]|[BIR][BIR]|SM|SB|TP|IP|PP)\s+"
                            r"\S+", text):
        problems.append(f"a macro inside a line is printed: {macro!r}")

    environment = section_text(text, "ENVIRONMENT")
    for variable in SHARED_ENVIRONMENT:
        if not named_in(variable, environment):
            problems.append(f"ENVIRONMENT does not name {variable}")
    # A name may be broken across two lines at its hyphen.
    see_also = re.sub(r"-\n\s*", "-", section_text(text, "SEE ALSO"))
    this = os.path.basename(program)
    for other in suite:
        if other != this and not named_in(other + "(1)", see_also):
            problems.append(f"SEE ALSO does not name {other}(1)")

    for problem in problems:
        print(f"{page}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--suite", nargs="*", default=[],
                        help="the programs of the suite")
    args = parser.parse_args()
    sys.exit(main(args.page, args.program, args.suite))

#!/usr/bin/env python3
"""Checks one manual page against its program.

    check_page.py PAGE PROGRAM

The page must format with man-db without a single warning from groff, have
every section a reader looks for, and name every option that the program's
own usage text lists (the text the built program prints when it is started
without arguments).
"""

import os
import re
import subprocess
import sys

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
            "FILES", "ENVIRONMENT", "EXAMPLES", "SEE ALSO"]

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


def main(page, program):
    problems = []
    status, text, warnings = render(page)
    if status != 0:
        problems.append(f"man exited with status {status}")
    if warnings.strip():
        problems.append("groff warns:\n" + warnings.rstrip())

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

    for problem in problems:
        print(f"{page}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))

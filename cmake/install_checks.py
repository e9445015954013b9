#!/usr/bin/env python3
"""What a user gets from `cmake --install` and from the Debian package.

    install_checks.py tree --build DIR --cmake CMAKE --work DIR --programs P...
    install_checks.py package --build DIR --cpack CPACK --work DIR
                              --version V --programs P...

tree installs the build into a fresh prefix, once with --prefix and once
under DESTDIR; package builds the .deb with CPack, reads its control fields
and contents, and unpacks it with dpkg-deb -x. Either way exactly the
programs, their manual pages and their completions must be there, and the
programs must run from there.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys

# A short program with one line that nothing numbers and one that keeps its
# number; kv-tally must number the first and the last again.
TALLY_INPUT = b"FOR I=1 TO 3\r\n100 PRINT I\r\nNEXT I\r\n\x1a"
TALLY_OUTPUT = b"1 FOR I=1 TO 3\r\n100 PRINT I\r\n101 NEXT I\r\n\x1a"


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL: " + message)
        return condition

    def finish(self):
        print("all checks passed" if not self.failures
              else f"{len(self.failures)} check(s) failed")
        return 1 if self.failures else 0


def expected_files(programs):
    files = set()
    for program in programs:
        files.add(f"bin/{program}")
        files.add(f"share/man/man1/{program}.1")
        files.add(f"share/bash-completion/completions/{program}")
    return files


def files_under(root):
    found = set()
    for directory, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(directory, name), root))
    return found


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, check=False,
                          stdin=subprocess.DEVNULL, **kwargs)


def fresh(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    return directory


def check_installed(checks, prefix, programs, work, version=None):
    """The tree under `prefix` holds the suite and nothing else, and works."""
    found = files_under(prefix)
    wanted = expected_files(programs)
    checks.expect(found == wanted,
                  f"{prefix}: unexpected {sorted(found - wanted)}, "
                  f"missing {sorted(wanted - found)}")
    for program in programs:
        binary = os.path.join(prefix, "bin", program)
        if not checks.expect(os.access(binary, os.X_OK),
                             f"{binary} is not executable"):
            continue
        check_usage(checks, binary, program, version)
        check_page_found(checks, prefix, program)
        check_completion_loads(checks, prefix, program)
    tally = os.path.join(prefix, "bin", "kv-tally")
    if "kv-tally" in programs and os.access(tally, os.X_OK):
        check_tally_runs(checks, tally, work)
    xref = os.path.join(prefix, "bin", "kv-xref")
    if "kv-xref" in programs and os.access(xref, os.X_OK):
        check_xref_runs(checks, xref, work)


def check_usage(checks, binary, program, version):
    """The usage text, and --version: the program's own version as the
    usage shows it, and the suite's (`version` when given) beside it."""
    name = program.upper()
    done = run([binary])
    shown = (done.stdout + done.stderr).decode("latin-1")
    own = re.search(re.escape(name) + r" version (\S+) - ", shown)
    checks.expect(done.returncode == 1 and own is not None,
                  f"{binary} alone: exit {done.returncode}, usage text "
                  f"{shown[:80]!r}")
    done = run([binary, "--version"])
    said = done.stdout.decode("latin-1")
    suite = re.escape(version) if version else r"\d+\.\d+\.\d+"
    own_version = re.escape(own.group(1)) if own else r"\S+"
    checks.expect(done.returncode == 0 and
                  re.fullmatch(f"{re.escape(name)} {own_version} "
                               rf"\(KV BASIC tools {suite}\)\n", said),
                  f"{binary} --version: exit {done.returncode}, {said!r}")


def check_page_found(checks, prefix, program):
    env = dict(os.environ, MANPATH=os.path.join(prefix, "share", "man"))
    done = run(["man", "-w", program], env=env)
    where = done.stdout.decode().strip()
    checks.expect(
        where == os.path.join(prefix, "share", "man", "man1", program + ".1"),
        f"man -w {program} under {prefix}: {where!r}")


def check_completion_loads(checks, prefix, program):
    script = os.path.join(prefix, "share", "bash-completion", "completions",
                          program)
    done = run(["bash", "-c", 'source "$1" && complete -p "$2"', "bash",
                script, program])
    checks.expect(done.returncode == 0 and b"-F" in done.stdout,
                  f"{script} registers no completion for {program}")


def check_tally_runs(checks, tally, work):
    """One real transformation by the installed kv-tally."""
    directory = fresh(os.path.join(work, "run"))
    source = os.path.join(directory, "plain.bas")
    target = os.path.join(directory, "tally.bas")
    with open(source, "wb") as file:
        file.write(TALLY_INPUT)
    done = run([tally, source, target])
    checks.expect(done.returncode == 0
                  and b"NO ERRORS DETECTED" in done.stdout,
                  f"{tally}: exit {done.returncode}, {done.stdout!r} "
                  f"{done.stderr!r}")
    if checks.expect(os.path.exists(target), f"{tally} wrote no output"):
        with open(target, "rb") as file:
            got = file.read()
        checks.expect(got == TALLY_OUTPUT, f"{tally} wrote {got!r}")


def check_xref_runs(checks, xref, work):
    """One real cross reference by the installed kv-xref, as JSON."""
    directory = fresh(os.path.join(work, "xref"))
    source = os.path.join(directory, "prog.bas")
    with open(source, "wb") as file:
        file.write(TALLY_OUTPUT)
    done = run([xref, source, "--json"])
    try:
        document = json.loads(done.stdout)
        lines = document["counts"]["lines"]
    except (ValueError, KeyError):
        lines = None
    checks.expect(done.returncode == 0 and lines == 3,
                  f"{xref} --json: exit {done.returncode}, {done.stdout[:200]!r} "
                  f"{done.stderr!r}")


def check_tree(args):
    checks = Checks()
    work = fresh(args.work)
    prefix = os.path.join(work, "prefix")
    done = run([args.cmake, "--install", args.build, "--prefix", prefix])
    checks.expect(done.returncode == 0,
                  f"cmake --install: {done.stderr.decode()}")
    check_installed(checks, prefix, args.programs, work)

    # A staged install, as a packager makes it: nothing outside DESTDIR.
    destdir = os.path.join(work, "destdir")
    env = dict(os.environ, DESTDIR=destdir)
    done = run([args.cmake, "--install", args.build, "--prefix", "/opt/kv"],
               env=env)
    checks.expect(done.returncode == 0,
                  f"DESTDIR cmake --install: {done.stderr.decode()}")
    staged = os.path.join(destdir, "opt", "kv")
    checks.expect(files_under(destdir) == {
        os.path.join("opt", "kv", f) for f in expected_files(args.programs)},
        f"under DESTDIR: {sorted(files_under(destdir))}")
    check_installed(checks, staged, args.programs, work)
    return checks.finish()


def control_field(deb, field):
    return run(["dpkg-deb", "-f", deb, field]).stdout.decode().strip()


def check_package(args):
    checks = Checks()
    work = fresh(args.work)
    done = run([args.cpack, "--config",
                os.path.join(args.build, "CPackConfig.cmake"), "-B", work])
    if not checks.expect(done.returncode == 0,
                         f"cpack: {done.stdout.decode()}{done.stderr.decode()}"):
        return checks.finish()
    debs = glob.glob(os.path.join(work, "*.deb"))
    if not checks.expect(len(debs) == 1, f"packages made: {debs}"):
        return checks.finish()
    deb = debs[0]

    checks.expect(control_field(deb, "Package") == "kv-basic-tools",
                  f"Package: {control_field(deb, 'Package')}")
    checks.expect(control_field(deb, "Version") == args.version,
                  f"Version: {control_field(deb, 'Version')}")
    depends = control_field(deb, "Depends")
    checks.expect("libc6" in depends and "libstdc++6" in depends,
                  f"Depends (from dpkg-shlibdeps): {depends!r}")
    description = control_field(deb, "Description")
    checks.expect(all(p in description for p in args.programs),
                  f"Description names not every program: {description!r}")

    root = fresh(os.path.join(work, "root"))
    done = run(["dpkg-deb", "-x", deb, root])
    checks.expect(done.returncode == 0, f"dpkg-deb -x: {done.stderr!r}")
    check_installed(checks, os.path.join(root, "usr"), args.programs, work,
                    args.version)
    checks.expect(os.listdir(root) == ["usr"],
                  f"the package puts {sorted(os.listdir(root))} in /")
    return checks.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    tree = sub.add_parser("tree")
    tree.add_argument("--cmake", required=True)
    package = sub.add_parser("package")
    package.add_argument("--cpack", required=True)
    package.add_argument("--version", required=True)
    for each in (tree, package):
        each.add_argument("--build", required=True)
        each.add_argument("--work", required=True)
        each.add_argument("--programs", nargs="+", required=True)
    args = parser.parse_args()
    return check_tree(args) if args.command == "tree" else check_package(args)


if __name__ == "__main__":
    sys.exit(main())

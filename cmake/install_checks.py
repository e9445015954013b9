#!/usr/bin/env python3
"""What a user gets from `cmake --install` and from the Debian package.

    install_checks.py tree --build DIR --cmake CMAKE --work DIR --programs P...
    install_checks.py package --build DIR --cpack CPACK --work DIR
                              --source DIR --version V [--hardened]
                              --programs P...

tree installs the build into a fresh prefix, once with --prefix and once
under DESTDIR: exactly the programs, their manual pages and their
completions must be there, and the programs must run from there.

package builds the .deb with CPack and holds it to what Debian asks of a
package: lintian --pedantic reports nothing (an override is allowed only
with its reason written above it), its control fields, its contents (the
pages compressed, the copyright file with LICENSE's words, the changelog of
this version); then dpkg installs it into a scratch root, the programs run
from there, and dpkg removes it again without a file left behind.
"""

import argparse
import glob
import gzip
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
# A program saved in the interpreter's tokenized form, 10 PRINT "HI":END;
# kv-list must list it as text.
LIST_INPUT = b'\xff\x0c\x10\x0a\x00\x91 "HI":\x81\x00\x00\x00\x1a'
LIST_OUTPUT = b'10 PRINT "HI":END\r\n\x1a'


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


PACKAGE = "kv-basic-tools"
# Where lintian looks for the package's overrides, and where they are kept.
OVERRIDES = f"share/lintian/overrides/{PACKAGE}"
OVERRIDES_SOURCE = os.path.join("cmake", "lintian-overrides")


def expected_files(programs, page_suffix=".1"):
    files = set()
    for program in programs:
        files.add(f"bin/{program}")
        files.add(f"share/man/man1/{program}{page_suffix}")
        files.add(f"share/bash-completion/completions/{program}")
    return files


def packaged_files(programs, source):
    """What the package holds under usr/: the installed tree with its pages
    compressed, and the files that Debian asks of every package."""
    files = expected_files(programs, ".1.gz")
    files.add(f"share/doc/{PACKAGE}/copyright")
    files.add(f"share/doc/{PACKAGE}/changelog.gz")
    if os.path.exists(os.path.join(source, OVERRIDES_SOURCE)):
        files.add(OVERRIDES)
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


def check_installed(checks, prefix, programs, work, version=None,
                    wanted=None):
    """The tree under `prefix` holds the suite and nothing else (`wanted`, by
    default what `cmake --install` puts there), and works."""
    found = files_under(prefix)
    wanted = wanted if wanted is not None else expected_files(programs)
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
    kv_list = os.path.join(prefix, "bin", "kv-list")
    if "kv-list" in programs and os.access(kv_list, os.X_OK):
        check_runs(checks, kv_list, LIST_INPUT, LIST_OUTPUT, work)
    xref = os.path.join(prefix, "bin", "kv-xref")
    if "kv-xref" in programs and os.access(xref, os.X_OK):
        check_xref_runs(checks, xref, work)


def check_usage(checks, binary, program, version):
    """The usage text, and --version: the suite's version (`version` when
    given) behind the command's name, then the program's own version as the
    usage shows it, then a licence line."""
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
                  re.fullmatch(rf"{re.escape(program)} \(KV BASIC tools\) "
                               rf"{suite}\n{re.escape(name)} version "
                               rf"{own_version}\n[^\n]*licence[^\n]*\n", said),
                  f"{binary} --version: exit {done.returncode}, {said!r}")


def check_page_found(checks, prefix, program):
    env = dict(os.environ, MANPATH=os.path.join(prefix, "share", "man"))
    done = run(["man", "-w", program], env=env)
    where = done.stdout.decode().strip()
    page = os.path.join(prefix, "share", "man", "man1", program + ".1")
    checks.expect(where in (page, page + ".gz"),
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
    check_runs(checks, tally, TALLY_INPUT, TALLY_OUTPUT, work)


def check_runs(checks, program, given, expected, work):
    """One real run of an installed program on `given`, which must write
    `expected`."""
    directory = fresh(os.path.join(work, "run-" + os.path.basename(program)))
    source = os.path.join(directory, "in.bas")
    target = os.path.join(directory, "out.bas")
    with open(source, "wb") as file:
        file.write(given)
    done = run([program, source, target])
    checks.expect(done.returncode == 0
                  and b"NO ERRORS DETECTED" in done.stdout,
                  f"{program}: exit {done.returncode}, {done.stdout!r} "
                  f"{done.stderr!r}")
    if checks.expect(os.path.exists(target), f"{program} wrote no output"):
        with open(target, "rb") as file:
            got = file.read()
        checks.expect(got == expected, f"{program} wrote {got!r}")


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


# A tag lintian reports: E(rror), W(arning), I(nfo), P(edantic) or
# X (experimental). Overridden tags are not shown, nor are classifications.
LINTIAN_TAG = re.compile(r"^([EWIPX]): (\S+): (\S+)(.*)$")


# What lintian finds of programs not built as a package ships them: a
# sanitizer or Debug build packaged for its test is judged on the rest.
HARDENING_TAGS = ["hardening-no-bindnow", "hardening-no-fortify-functions",
                  "hardening-no-pie", "hardening-no-relro"]


def check_lintian(checks, deb, source, hardened):
    """lintian --pedantic reports nothing; what the package overrides says
    why, in a comment above each override. `hardened`: the programs are
    built as the package ships them, and are held to the hardening checks
    too."""
    if not checks.expect(shutil.which("lintian") is not None,
                         "lintian is not installed (make deps installs it)"):
        return
    suppressed = [] if hardened else ["--suppress-tags",
                                      ",".join(HARDENING_TAGS)]
    done = run(["lintian", "--pedantic", "--display-info",
                "--display-experimental", "--fail-on", "none",
                "--tag-display-limit", "0"] + suppressed + [deb])
    said = done.stdout.decode("utf-8", "replace")
    tags = [line for line in said.splitlines() if LINTIAN_TAG.match(line)]
    checks.expect(done.returncode == 0 and not tags,
                  f"lintian (exit {done.returncode}):\n" + "\n".join(tags)
                  + "\n" + done.stderr.decode("utf-8", "replace"))

    overrides = os.path.join(source, OVERRIDES_SOURCE)
    if not os.path.exists(overrides):
        return
    with open(overrides, encoding="utf-8") as file:
        lines = file.read().splitlines()
    for number, line in enumerate(lines):
        if line.strip() and not line.startswith("#"):
            reason = number > 0 and lines[number - 1].startswith("#")
            checks.expect(reason, f"{OVERRIDES_SOURCE}:{number + 1}: the "
                          f"override {line!r} has no reason above it")


def gzip_header_is_9n(path):
    """gzip -9n: no file name or time in the header, best compression."""
    with open(path, "rb") as file:
        header = file.read(10)
    name_bit = 0x08
    return (header[:3] == b"\x1f\x8b\x08" and not header[3] & name_bit
            and header[4:8] == b"\0\0\0\0" and header[8] == 2)


def license_words(text):
    """The licence's own words, from below the copyright line on."""
    lines = text.rstrip("\n").split("\n")
    start = next(i for i, line in enumerate(lines)
                 if line.startswith("Copyright")) + 1
    return "\n".join(lines[start:]).strip("\n")


def copyright_license_words(text):
    """The text of the copyright file's standalone License paragraph."""
    paragraphs = text.split("\n\n")
    licence = next(p for p in paragraphs if p.startswith("License:")
                   and "\n" in p)
    body = licence.strip("\n").split("\n")[1:]
    return "\n".join("" if line == " ." else line[1:] for line in body)


def check_package_docs(checks, usr, source, version):
    """The copyright file holds LICENSE's words, the changelog says what
    this version changed, and every compressed file is gzip -9n."""
    doc = os.path.join(usr, "share", "doc", PACKAGE)
    copyright_path = os.path.join(doc, "copyright")
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as file:
        license_text = file.read()
    if os.path.exists(copyright_path):
        with open(copyright_path, encoding="utf-8") as file:
            copyright_text = file.read()
        checks.expect(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/"
            "copyright-format/1.0/\n"),
            "the copyright file is not in the machine-readable format")
        checks.expect(
            copyright_license_words(copyright_text)
            == license_words(license_text),
            "the copyright file's licence is not LICENSE's:\n"
            + copyright_text)
        holder = next(line for line in license_text.splitlines()
                      if line.startswith("Copyright"))
        checks.expect(holder.removeprefix("Copyright (c) ")
                      in copyright_text,
                      f"the copyright file does not say {holder!r}")

    changelog = os.path.join(doc, "changelog.gz")
    if os.path.exists(changelog):
        done = run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"])
        checks.expect(done.stdout.decode().strip() == version,
                      f"the changelog's newest version: {done.stdout!r} "
                      f"{done.stderr!r}")
        with gzip.open(changelog, "rt", encoding="utf-8") as file:
            text = file.read()
        checks.expect("  * " in text.split("\n -- ")[0],
                      f"the changelog's newest entry lists nothing:\n{text}")

    for directory, _, names in os.walk(usr):
        for name in names:
            if name.endswith(".gz"):
                path = os.path.join(directory, name)
                checks.expect(gzip_header_is_9n(path),
                              f"{path} is not compressed with gzip -9n")


def dependency_status(depends):
    """The dpkg status entries of this system's packages that `depends`
    names, so that dpkg finds the package's dependencies met in a scratch
    root as it would on this system."""
    names = {re.split(r"[\s(:]", alternative.strip())[0]
             for each in depends.split(",") for alternative in each.split("|")}
    with open("/var/lib/dpkg/status", encoding="utf-8") as file:
        stanzas = file.read().split("\n\n")
    kept = []
    for stanza in stanzas:
        package = re.search(r"^Package: (\S+)$", stanza, re.MULTILINE)
        if package and package.group(1) in names and re.search(
                r"^Status: install ok installed$", stanza, re.MULTILINE):
            kept.append(stanza.strip("\n"))
    return kept


def check_scratch_install(checks, deb, work, programs, version):
    """dpkg installs the package into an empty root, the programs run from
    there, and dpkg removes it without a file left behind."""
    root = fresh(os.path.join(work, "scratch-root"))
    admin = os.path.join(root, "var", "lib", "dpkg")
    for directory in ("info", "updates"):
        os.makedirs(os.path.join(admin, directory))
    depends = control_field(deb, "Depends")
    stanzas = dependency_status(depends)
    with open(os.path.join(admin, "status"), "w", encoding="utf-8") as file:
        file.write("".join(stanza + "\n\n" for stanza in stanzas))
    for stanza in stanzas:
        package = re.search(r"^Package: (\S+)$", stanza, re.MULTILINE)[1]
        arch = re.search(r"^Architecture: (\S+)$", stanza, re.MULTILINE)
        if re.search(r"^Multi-Arch: same$", stanza, re.MULTILINE) and arch:
            package += ":" + arch[1]
        open(os.path.join(admin, "info", package + ".list"), "w").close()

    dpkg = ["dpkg", "--root=" + root, "--force-not-root",
            "--log=" + os.path.join(work, "dpkg.log")]
    env = dict(os.environ,
               PATH=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    done = run(dpkg + ["--install", deb], env=env)
    if not checks.expect(done.returncode == 0,
                         f"dpkg --install into {root}: {done.stdout!r} "
                         f"{done.stderr!r}"):
        return
    done = run(dpkg + ["--status", PACKAGE], env=env)
    checks.expect(b"Status: install ok installed" in done.stdout,
                  f"dpkg --status after the install: {done.stdout!r}")
    done = run(dpkg + ["--verify", PACKAGE], env=env)
    checks.expect(done.returncode == 0 and not done.stdout,
                  f"dpkg --verify: {done.stdout!r} {done.stderr!r}")
    usr = os.path.join(root, "usr")
    for program in programs:
        check_usage(checks, os.path.join(usr, "bin", program), program,
                    version)
    tally = os.path.join(usr, "bin", "kv-tally")
    if "kv-tally" in programs:
        check_tally_runs(checks, tally, work)
    if "kv-list" in programs:
        check_runs(checks, os.path.join(usr, "bin", "kv-list"), LIST_INPUT,
                   LIST_OUTPUT, work)

    done = run(dpkg + ["--purge", PACKAGE], env=env)
    checks.expect(done.returncode == 0,
                  f"dpkg --purge: {done.stdout!r} {done.stderr!r}")
    left = {path for path in files_under(root)
            if not path.startswith(os.path.join("var", "lib", "dpkg"))}
    checks.expect(not left, f"left behind by dpkg --purge: {sorted(left)}")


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

    check_lintian(checks, deb, args.source, args.hardened)
    checks.expect(control_field(deb, "Package") == PACKAGE,
                  f"Package: {control_field(deb, 'Package')}")
    checks.expect(control_field(deb, "Version") == args.version,
                  f"Version: {control_field(deb, 'Version')}")
    maintainer = control_field(deb, "Maintainer")
    checks.expect(re.fullmatch(r"[^<>]*\S <[^<>@\s]+@[^<>@\s]+>",
                               maintainer),
                  f"Maintainer is no 'Name <address>': {maintainer!r}")
    depends = control_field(deb, "Depends")
    checks.expect("libc6" in depends and "libstdc++6" in depends,
                  f"Depends (from dpkg-shlibdeps): {depends!r}")
    description = control_field(deb, "Description")
    checks.expect(all(p in description for p in args.programs),
                  f"Description names not every program: {description!r}")

    root = fresh(os.path.join(work, "root"))
    done = run(["dpkg-deb", "-x", deb, root])
    checks.expect(done.returncode == 0, f"dpkg-deb -x: {done.stderr!r}")
    usr = os.path.join(root, "usr")
    check_installed(checks, usr, args.programs, work, args.version,
                    packaged_files(args.programs, args.source))
    checks.expect(os.listdir(root) == ["usr"],
                  f"the package puts {sorted(os.listdir(root))} in /")
    check_package_docs(checks, usr, args.source, args.version)
    check_scratch_install(checks, deb, work, args.programs, args.version)
    return checks.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    tree = sub.add_parser("tree")
    tree.add_argument("--cmake", required=True)
    package = sub.add_parser("package")
    package.add_argument("--cpack", required=True)
    package.add_argument("--version", required=True)
    package.add_argument("--source", required=True)
    package.add_argument("--hardened", action="store_true",
                         help="the programs are built as the package ships "
                         "them")
    for each in (tree, package):
        each.add_argument("--build", required=True)
        each.add_argument("--work", required=True)
        each.add_argument("--programs", nargs="+", required=True)
    args = parser.parse_args()
    return check_tree(args) if args.command == "tree" else check_package(args)


if __name__ == "__main__":
    sys.exit(main())

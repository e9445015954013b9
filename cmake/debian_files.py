#!/usr/bin/env python3
"""The files a Debian package holds beside what `cmake --install` puts there.

    debian_files.py STAGING --source DIR --package NAME --version V
                    --maintainer "NAME <ADDRESS>" --objcopy OBJCOPY
    debian_files.py changelog --source DIR --package NAME
                    --maintainer "NAME <ADDRESS>"

CPack runs the first form on the tree it is about to pack (the package's
root, holding usr/). Policy wants the manual pages compressed with
gzip -9n, the machine-readable copyright file and the changelog in
usr/share/doc/PACKAGE/, and no .comment section in the programs (the
compiler's name and version, which dh_strip removes). `make install`
keeps none of that: a plain tree, with its pages as they are.

The copyright file is made from LICENSE and the changelog from NEWS.md, so
that each has one home. The second form prints the changelog, to read it.
"""

import argparse
import datetime
import email.utils
import os
import re
import subprocess
import sys
import textwrap

# A NEWS.md entry: "## 3.1.0 (2026-12-22)".
VERSION_HEADING = re.compile(r"^## (\S+) \((\d{4}-\d\d-\d\d)\)\s*$")
# Lintian counts a changelog line of 82 characters or more as too long.
WIDTH = 78


class NewsError(Exception):
    pass


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def news_entries(text):
    """[(version, date, [(group or None, [block, ...]), ...]), ...], newest
    first, from NEWS.md: each `## VERSION (DATE)` heading, each `### group`
    below it, and in each the blocks: `- ` items, whose wrapped lines are
    indented, and paragraphs. A block is (is_item, [line, ...])."""
    entries = []
    block = None
    for number, line in enumerate(text.splitlines(), 1):
        heading = VERSION_HEADING.match(line)
        if heading:
            date = datetime.date.fromisoformat(heading.group(2))
            entries.append((heading.group(1), date, [(None, [])]))
            block = None
        elif not entries:
            continue  # the title and the words in front of the versions
        elif line.startswith("#"):
            if not line.startswith("### "):
                raise NewsError(f"NEWS.md:{number}: a version heading is "
                                f"'## VERSION (YYYY-MM-DD)': {line!r}")
            entries[-1][2].append((line[4:].strip(), []))
            block = None
        elif not line.strip():
            block = None
        elif line.startswith("- "):
            block = (True, [line[2:].strip()])
            entries[-1][2][-1][1].append(block)
        elif block is not None and (line.startswith("  ") or not block[0]):
            block[1].append(line.strip())
        elif line.startswith(" "):
            raise NewsError(f"NEWS.md:{number}: an indented line belongs to "
                            f"an item: {line!r}")
        else:
            block = (False, [line.strip()])
            entries[-1][2][-1][1].append(block)
    for version, _, groups in entries:
        if not any(block[0] for _, blocks in groups for block in blocks):
            raise NewsError(f"NEWS.md: version {version} lists no change")
    return entries


def plain(words):
    """Markdown's code marks are no part of a changelog's text."""
    return " ".join(words).replace("`", "")


def changelog(entries, package, maintainer):
    """The entries as a Debian changelog, newest first."""
    out = []
    for version, date, groups in entries:
        out.append(f"{package} ({version}) unstable; urgency=medium\n\n")
        for group, blocks in groups:
            if not blocks:
                continue
            if group:
                out.append(f"  [ {group} ]\n")
            for index, (is_item, lines) in enumerate(blocks):
                first = "  * " if is_item else "  "
                out.append(textwrap.fill(plain(lines), WIDTH,
                                         initial_indent=first,
                                         subsequent_indent=" " * len(first),
                                         break_on_hyphens=False) + "\n")
                if not is_item and index + 1 < len(blocks):
                    out.append("\n")
            out.append("\n")
        when = datetime.datetime.combine(date, datetime.time(),
                                         datetime.timezone.utc)
        out.append(f" -- {maintainer}  {email.utils.format_datetime(when)}"
                   "\n\n")
    return "".join(out).rstrip("\n") + "\n"


def copyright_file(license_text, package):
    """LICENSE in the machine-readable form: its copyright line in the
    Copyright field, and its words, line for line, as the licence's text."""
    lines = license_text.rstrip("\n").split("\n")
    holders = [line for line in lines if line.startswith("Copyright")]
    if lines[0] != "MIT License" or len(holders) != 1:
        raise NewsError("LICENSE: the MIT licence with one copyright line")
    start = lines.index(holders[0]) + 1
    while not lines[start].strip():
        start += 1
    body = [" " + line if line.strip() else " ." for line in lines[start:]]
    copyright_line = holders[0].removeprefix("Copyright").strip()
    copyright_line = copyright_line.removeprefix("(c)").strip()
    return (
        "Format: https://www.debian.org/doc/packaging-manuals/"
        "copyright-format/1.0/\n"
        f"Upstream-Name: {package}\n"
        "\n"
        "Files: *\n"
        f"Copyright: {copyright_line}\n"
        "License: Expat\n"
        "\n"
        "License: Expat\n"
        + "\n".join(body) + "\n")


def gzip_in_place(path):
    """gzip -9n, as policy asks: best compression, and no name or time in
    the header, so that the same text gives the same bytes."""
    subprocess.run(["gzip", "-9nf", path], check=True)


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def add_package_files(args):
    root = args.staging
    usr = os.path.join(root, "usr")
    if not os.path.isdir(usr):
        raise NewsError(f"{root}: no usr/ to add the package's files to")

    entries = news_entries(read(os.path.join(args.source, "NEWS.md")))
    if not entries or entries[0][0] != args.version:
        newest = entries[0][0] if entries else "nothing"
        raise NewsError(f"NEWS.md's newest entry is {newest}, the package is "
                        f"{args.version}: NEWS.md needs an entry for it")

    doc = os.path.join(usr, "share", "doc", args.package)
    os.makedirs(doc, exist_ok=True)
    with open(os.path.join(doc, "copyright"), "w", encoding="utf-8") as file:
        file.write(copyright_file(read(os.path.join(args.source, "LICENSE")),
                                  args.package))
    log = os.path.join(doc, "changelog")
    with open(log, "w", encoding="utf-8") as file:
        file.write(changelog(entries, args.package, args.maintainer))
    gzip_in_place(log)

    overrides = os.path.join(args.source, "cmake", "lintian-overrides")
    if os.path.exists(overrides):
        target = os.path.join(usr, "share", "lintian", "overrides")
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, args.package), "w",
                  encoding="utf-8") as file:
            file.write(read(overrides))

    man = os.path.join(usr, "share", "man")
    for directory, _, names in os.walk(man):
        for name in names:
            if not name.endswith(".gz"):
                gzip_in_place(os.path.join(directory, name))

    bin_dir = os.path.join(usr, "bin")
    for name in sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else []:
        program = os.path.join(bin_dir, name)
        if is_elf(program):
            subprocess.run([args.objcopy, "--remove-section=.comment",
                            program], check=True)

    # The directories the files were made in are the package's too.
    for directory, subdirectories, _ in os.walk(root):
        for name in subdirectories:
            os.chmod(os.path.join(directory, name), 0o755)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "changelog":
        parser = argparse.ArgumentParser()
        parser.add_argument("changelog")
        for option in ("--source", "--package", "--maintainer"):
            parser.add_argument(option, required=True)
        args = parser.parse_args()
        entries = news_entries(read(os.path.join(args.source, "NEWS.md")))
        sys.stdout.write(changelog(entries, args.package, args.maintainer))
        return 0
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("staging")
    for option in ("--source", "--package", "--version", "--maintainer",
                   "--objcopy"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    add_package_files(args)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (NewsError, OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"debian_files.py: {error}")

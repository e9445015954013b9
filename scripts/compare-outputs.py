#!/usr/bin/env python3
"""Runs two builds of the tools on the same programs and requires that they
do the same, byte for byte: what every restructuring and speed-up must pass.

Usage:
  scripts/compare-outputs.py --rev main build   main, built afresh, against build/
  scripts/compare-outputs.py OLD_BUILD NEW_BUILD
  scripts/compare-outputs.py --rev main --rev HEAD

A side is a build directory (brought up to date first, unless --no-build)
or a git revision, built from `git archive` into a temporary directory as a
Release configuration.  Revisions come first, then build directories.

Every program goes through every chain the referee tests use (kv-plain with
each option set, then kv-tally; kv-short; kv-plain /C/R/T, kv-tally and
kv-short), and through kv-tally alone; kv-short always writes a report.
The programs: tests/programs/*.bas and examples/sample.bas, as written and
laid out anew as the referee does, and large generated programs (see
generated_programs.py; --full for the sizes of the benchmark).  Each step
runs in its own directory on both sides; its exit code, its messages and
every file the directory holds afterwards must be the same.  The first
difference of each chain that differs is printed; the exit code is 0 when
there is none, 1 otherwise.
"""
import argparse
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys
import tempfile

# The source tree stays as it was.
sys.dont_write_bytecode = True
import generated_programs as generated  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "programs"))
from referee import CHAINS as REFEREE_CHAINS  # noqa: E402
from relayout import relayout  # noqa: E402

TOOLS = ("plain", "tally", "short")
CHAINS = dict(REFEREE_CHAINS, tally=[("tally", "")])
RELAYOUT_SEED = 1  # the referee tests' seed
STEP_SECONDS = 600


class Trouble(Exception):
    pass


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise Trouble(f"{' '.join(args)} failed:\n"
                      + result.stdout.decode(errors="replace")
                      + result.stderr.decode(errors="replace"))
    return result.stdout.decode().strip()


def build_tools(source, build, *configure):
    if configure:
        run(["cmake", "-S", source, "-B", build, *configure])
    run(["cmake", "--build", build, "--target"] + [f"kv-{t}" for t in TOOLS])


def tools_in(build):
    tools = {t: os.path.join(build, t, f"kv-{t}") for t in TOOLS}
    for path in tools.values():
        if not os.access(path, os.X_OK):
            raise Trouble(f"{path} is missing")
    return tools


def build_revision(rev, scratch):
    commit = run(["git", "-C", ROOT, "rev-parse", "--verify", f"{rev}^{{commit}}"])
    label = f"{rev} ({commit[:7]})"
    source = os.path.join(scratch, f"src-{commit[:12]}")
    build = os.path.join(scratch, f"build-{commit[:12]}")
    if not os.path.isdir(build):
        print(f"building {label} ...", file=sys.stderr, flush=True)
        os.makedirs(source)
        archive = subprocess.Popen(["git", "-C", ROOT, "archive", commit],
                                   stdout=subprocess.PIPE)
        run(["tar", "-x", "-C", source], stdin=archive.stdout)
        if archive.wait() != 0:
            raise Trouble(f"git archive {commit} failed")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        build_tools(source, build, *generator, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF")
    return label, tools_in(build)


def prepare_build_dir(path, rebuild):
    build = os.path.abspath(path)
    if rebuild and os.path.exists(os.path.join(build, "CMakeCache.txt")):
        print(f"bringing {path} up to date ...", file=sys.stderr, flush=True)
        build_tools(None, build)
    return path, tools_in(build)


def programs(full, lines):
    """Name and bytes of every program compared."""
    found = sorted(glob.glob(os.path.join(ROOT, "tests", "programs", "*.bas")))
    found.append(os.path.join(ROOT, "examples", "sample.bas"))
    for path in found:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            text = f.read()
        yield name, text
        relaid = relayout(text.decode("latin-1"), RELAYOUT_SEED)
        yield f"{name} relaid", relaid.encode("latin-1")
    large = lines or (1_000_000 if full else 200_000)
    names = 100_000 if full else 20_000
    yield f"every16 {large} lines", generated.ordinary(large, "every16")
    yield (f"tally16 {generated.TALLY16_MOST_LINES} lines",
           generated.ordinary(generated.TALLY16_MOST_LINES, "tally16"))
    for distinct in sorted({names, names * 21 // 100, 1000}, reverse=True):
        yield (f"names {names} lines {distinct} names",
               generated.names(names, distinct))
    yield (f"short names {names} one long",
           generated.short_names(names, long_name=True))


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def run_step(tools, tool, options, source, step_dir):
    """What one step did: exit code, messages, and every file it left."""
    os.makedirs(step_dir)
    link_or_copy(source, os.path.join(step_dir, "IN.BAS"))
    args = ["IN.BAS", "OUT.BAS"] + (["REPORT.TXT"] if tool == "short" else [])
    args += [options] if options else []
    try:
        result = subprocess.run([tools[tool]] + args, cwd=step_dir,
                                env=dict(os.environ, TERM="dumb"),
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=STEP_SECONDS)
        code = result.returncode
        messages = {"standard output": result.stdout,
                    "standard error": result.stderr}
    except subprocess.TimeoutExpired:
        code, messages = f"no end within {STEP_SECONDS} s", {}
    files = {}
    for name in sorted(os.listdir(step_dir)):
        with open(os.path.join(step_dir, name), "rb") as f:
            files[name] = f.read()
    return code, messages, files


def run_chain(tools, steps, program, chain_dir):
    """Every step's result; the chain stops at a step that fails."""
    results = []
    current = program
    for index, (tool, options) in enumerate(steps, 1):
        step_dir = os.path.join(chain_dir, f"step{index}-{tool}")
        results.append(run_step(tools, tool, options, current, step_dir))
        if results[-1][0] != 0:
            break
        current = os.path.join(step_dir, "OUT.BAS")
    return results


def where_bytes_part(a, b):
    """The first differing byte, its line, and that line on both sides."""
    offset = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y),
                  min(len(a), len(b)))
    line_start = a.rfind(b"\n", 0, offset) + 1
    line = a.count(b"\n", 0, offset) + 1

    def line_at(text):
        end = text.find(b"\n", line_start)
        return text[line_start:end + 1 if end >= 0 else len(text)][:200]

    return offset, line, line_at(a), line_at(b)


def first_difference(labels, one, other):
    """Describes where two results of a step part, or returns None."""
    code_a, messages_a, files_a = one
    code_b, messages_b, files_b = other
    if code_a != code_b:
        return f"exit code {code_a} against {code_b}"
    if sorted(files_a) != sorted(files_b):
        return f"files {sorted(files_a)} against {sorted(files_b)}"
    width = max(len(label) for label in labels)
    for what, a, b in ([(m, messages_a[m], messages_b.get(m)) for m in messages_a]
                       + [(n, files_a[n], files_b[n]) for n in sorted(files_a)]):
        if a != b:
            offset, line, part_a, part_b = where_bytes_part(a, b)
            return (f"{what} parts at byte {offset} (line {line}; "
                    f"{len(a)} bytes against {len(b)}):\n"
                    f"    {labels[0]:{width}}  {part_a!r}\n"
                    f"    {labels[1]:{width}}  {part_b!r}")
    return None


def compare(sides, program_name, program_path, chain, work, keep):
    """Runs one program through one chain on both sides; returns the first
    difference, or None."""
    steps = CHAINS[chain]
    chain_dirs = [os.path.join(work, f"side{i}", program_name.replace(" ", "-"),
                               chain) for i in range(2)]
    results = [run_chain(tools, steps, program_path, chain_dir)
               for (_, tools), chain_dir in zip(sides, chain_dirs)]
    labels = [label for label, _ in sides]
    difference = None
    for index, (one, other) in enumerate(zip(*results)):
        found = first_difference(labels, one, other)
        if found:
            tool, options = steps[index]
            difference = (f"{program_name}, chain {chain}, step {index + 1} "
                          f"(kv-{tool} {options}".rstrip() + f"): {found}")
            break
    if difference is None and len(results[0]) != len(results[1]):
        difference = f"{program_name}, chain {chain}: a chain stopped early"
    if not keep:
        for chain_dir in chain_dirs:
            shutil.rmtree(chain_dir, ignore_errors=True)
    return difference


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("builds", nargs="*", metavar="BUILD_DIR")
    parser.add_argument("--rev", action="append", default=[],
                        help="a git revision to build and compare")
    parser.add_argument("--full", action="store_true",
                        help="generated programs as large as the benchmark's")
    parser.add_argument("--lines", type=int,
                        help="lines of the large ordinary program")
    parser.add_argument("--jobs", type=int,
                        default=max(1, min(8, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--no-build", action="store_true",
                        help="use the build directories as they are")
    parser.add_argument("--keep", action="store_true",
                        help="keep the builds and every run (the path is printed)")
    args = parser.parse_args()
    if len(args.rev) + len(args.builds) != 2:
        parser.error("give two sides: --rev REV or BUILD_DIR, twice")

    scratch = tempfile.mkdtemp(prefix="kv-compare-")
    try:
        sides = [build_revision(rev, scratch) for rev in args.rev]
        sides += [prepare_build_dir(path, not args.no_build) for path in args.builds]
        inputs = os.path.join(scratch, "programs")
        os.makedirs(inputs)
        tasks = []
        for name, text in programs(args.full, args.lines):
            path = os.path.join(inputs, name.replace(" ", "-"))
            with open(path, "wb") as f:
                f.write(text)
            tasks += [(name, path, chain) for chain in CHAINS]
        print(f"comparing {sides[0][0]} with {sides[1][0]}: "
              f"{len(tasks) // len(CHAINS)} programs, {len(CHAINS)} chains ...",
              file=sys.stderr, flush=True)
        work = os.path.join(scratch, "runs")
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            differences = [d for d in pool.map(
                lambda task: compare(sides, *task, work, args.keep), tasks) if d]
    except Trouble as trouble:
        print(f"compare-outputs: {trouble}", file=sys.stderr)
        return 2
    finally:
        if args.keep:
            print(f"builds and runs kept in {scratch}", file=sys.stderr)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    for difference in differences:
        print(f"DIFFERENT: {difference}")
    print(f"{len(tasks)} runs of {len(tasks) // len(CHAINS)} programs: "
          + (f"{len(differences)} differ" if differences else "all identical"))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

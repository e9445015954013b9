"""Large BASIC programs made up for the benchmark and the output comparison.

A program is DOS text (CR LF line ends, a ^Z at the end) of ordinary
statements: GOSUB and GOTO targets, IF ... THEN ... ELSE, comments, DATA,
long names, so that every rule of every tool has work to do.

Where its line numbers go is the program's shape.  The tools refuse some
shapes, and refuse more of them over time: kv-plain is to refuse line
numbers that do not rise, kv-tally refuses numbers that do not rise and is
to refuse writing a number past 65529, the highest line the interpreter
takes.  So:

  every16      a numbered line every 16 lines, the numbers rising by one
               from 10 (62,510 at a million lines), the lines between them
               un-numbered: what kv-plain and kv-short take at any size.
               kv-tally would number the lines between into the next
               number, so it refuses this shape.
  tally16      a numbered line every 16 lines, the numbers rising by 16
               from 10, the lines between un-numbered: kv-tally numbers
               them into the gaps.  At most 65,520 lines, which kv-tally
               numbers up to 65529; every kv-plain option takes it too,
               and kv-tally takes kv-plain's output of it.
  cycling      every line numbered, the numbers cycling through 10 to
               65529: the shape of the first measurements, which kv-plain
               accepts until it holds line numbers to rising.
  first-only   the first line numbered, the rest not: kv-tally's shape of
               the first measurements, accepted until kv-tally holds its
               numbers to 65529.
  numbered     every line numbered, rising by one from 10: a program as
               the interpreter lists it, at most 65,520 lines, for
               kv-xref, whose jumps go to lines that exist.
"""

TALLY16_MOST_LINES = 4095 * 16
FIRST_NUMBER = 10
HIGHEST_LINE = 65529
BLOCK = 16


# The ordinary statements, in turn; `here` and `ahead` are line numbers of
# the program for their jumps.  Nine kinds, so that the numbered first line
# of each block of 16 takes each kind in turn.
_KINDS = (
    lambda i, here, ahead:
        f"REM ** SECTION {i % 10000} OF THE PROGRAM ** GOSUB {ahead}",
    lambda i, here, ahead:
        f"TOTALAMOUNT{i % 300} = TOTALAMOUNT{i % 300} + RATE * {i % 97}",
    lambda i, here, ahead:
        f"IF COUNTER{i % 50} > {i % 1000} THEN {ahead} ELSE {here}",
    lambda i, here, ahead:
        f"PRINT \"LINE\"; {i % 1000}; TAB(20); NAME$(1) ' note",
    lambda i, here, ahead: f"ON CHOICE GOSUB {ahead}, {here} : GOTO {here}",
    lambda i, here, ahead:
        f"DATA {i % 1000}, ALPHA, BETA : READ VALUE{i % 20}, A$, B$",
    lambda i, here, ahead: "FOR INDEX = 1 TO 10 : SUM = SUM + INDEX : NEXT INDEX",
    lambda i, here, ahead: f"RESTORE {here} : READ CHOICE   ' pick the section",
    lambda i, here, ahead: "RETURN",
)


def _statement(i, here, ahead):
    return _KINDS[i % len(_KINDS)](i, here, ahead)


def _dos_text(lines):
    return ("\r\n".join(lines) + "\r\n\x1a").encode("latin-1")


def _blocked(count, step, statement):
    """Lines in blocks of 16 with a number on the first line of each block,
    the numbers FIRST_NUMBER, FIRST_NUMBER + step, ...; the statement of
    line i is statement(i, number of its block, number of the next)."""
    lines = []
    for i in range(count):
        block = i // BLOCK
        here = FIRST_NUMBER + block * step
        text = statement(i, here, here + step)
        lines.append(f"{here} {text}" if i % BLOCK == 0 else text)
    return lines


def ordinary(count, shape):
    """`count` lines of about 41 bytes, numbered as the shape says."""
    if shape == "every16":
        return _dos_text(_blocked(count, 1, _statement))
    if shape == "tally16":
        if count > TALLY16_MOST_LINES:
            raise ValueError(f"tally16 holds at most {TALLY16_MOST_LINES} lines")
        return _dos_text(_blocked(count, BLOCK, _statement))
    if shape == "cycling":
        span = HIGHEST_LINE - FIRST_NUMBER + 1

        def number(i):
            return FIRST_NUMBER + i % span

        return _dos_text(f"{number(i)} {_statement(i, number(i), number(i + 8))}"
                         for i in range(count))
    if shape == "numbered":
        if count > TALLY16_MOST_LINES:
            raise ValueError(f"numbered holds at most {TALLY16_MOST_LINES} lines")
        last = FIRST_NUMBER + count - 1
        return _dos_text(
            f"{n} {_statement(i, n, min(n + BLOCK, last))}"
            for i, n in enumerate(range(FIRST_NUMBER, last + 1)))
    if shape == "first-only":
        lines = [_statement(i, FIRST_NUMBER, FIRST_NUMBER) for i in range(count)]
        if lines:
            lines[0] = f"{FIRST_NUMBER} {lines[0]}"
        return _dos_text(lines)
    raise ValueError(f"no shape {shape}")


def small_programs(count):
    """`count` programs of about 5 KB (112 to 128 lines, shape every16), the
    size of the programs people keep: a tokenized program holds at most
    64 KB."""
    return [ordinary(112 + i % 17, "every16") for i in range(count)]


# Stems of many lengths, some names with a type suffix, so that the sort by
# length has runs of equal lengths to order.
_STEMS = ("AMT", "RATE", "PRICE", "COUNT", "TOTALS", "BALANCE", "QUANTITY",
          "DISCOUNT")
_SUFFIXES = ("", "%", "", "#", "", "!")


def name(j):
    """Distinct for every j."""
    return f"{_STEMS[j % 8]}{j // 8}{_SUFFIXES[(j // 8) % 6]}"


def names(count, distinct):
    """`count` lines, shape every16, holding `distinct` names: line i
    assigns name i (mod distinct) from a name seen before it, so that the
    names come in order."""
    def statement(i, here, ahead):
        del here, ahead
        return f"{name(i % distinct)} = {name((i // 2) % distinct)} + {i % 1000}"

    return _dos_text(_blocked(count, 1, statement))


# A name of 36 characters, to stand among short ones.
LONG_NAME = "TOTALOFEVERYTHINGTHEPROGRAMHASCOUNTE"


def short_names(count, long_name=False):
    """`count` lines, shape every16, line i assigning V and i in seven
    digits; with `long_name`, one line more assigning LONG_NAME, so that one
    long name stands among `count` short ones."""
    def statement(i, here, ahead):
        del here, ahead
        return f"{LONG_NAME}=1" if i == count else f"V{i:07d}=1"

    return _dos_text(_blocked(count + (1 if long_name else 0), 1, statement))

"""Lays a numbered BASIC program out anew without changing what it does.

A hand-written program shows the tools only the layouts its author chose.
The same program laid out anew, under a fixed seed, shows them many more:
blanks turned into runs of blanks and tabs, comments of every form (with
quotes, keywords and numbers in them) after statements, blank lines, and a
comment line put in front of jump targets, with the jumps sent to that
comment line instead, so that numbered comment lines are reached by GOTO,
GOSUB, THEN, ELSE, RESTORE, RETURN and RESUME.  The interpreter runs the new
layout exactly as the old one; the referee checks that before using it.

Only text outside string literals, DATA statements and comments is touched,
and ERL comparisons keep their numbers (an error happens on the line itself,
never on the comment line in front of it).
"""

import random
import re

COMMENT_LINES = [
    "REM x", "REM: y", "' z", "REM REMARK: w", "REM", "'", "REM  GOTO 10 RETURN",
    "' REM RETURN", 'REM say "hi" GOTO 10', "' it's \"odd", 'REM "', "'\"REM\" RETURN",
]
COMMENT_TAILS = [
    " ' note", " : REM done", " 'REM RETURN GOTO 5", ":' x", " : REM: RETURN",
    ' \' say "hi" RETURN', " ' it's \"odd", ' : REM "quoted" GOTO 100', " '\"",
    ' : REM " : RETURN',
]
BLANK_RUNS = [" ", "  ", "\t", " \t "]
# The interpreter reads GO SUB as GOSUB only with one blank between, and
# GO TO as GOTO never with a tab: their blanks stay as they are.
GO_APART = re.compile(r"((?<![A-Za-z0-9.])GO +(?:TO|SUB))", re.IGNORECASE)
JUMP = re.compile(r"(GOSUB\s+|GOTO\s+|THEN\s+|ELSE\s+|RESTORE\s+|RETURN\s+|RESUME\s+)"
                  r"(\d[\d ,]*\d|\d)", re.IGNORECASE)


def starts_statement(text, i):
    before = text[:i].rstrip().upper()
    return before == "" or before.endswith((":", "THEN", "ELSE"))


def pieces(text):
    """Splits a statement text into (piece, is_code): string literals, DATA
    statements and the comment at the end are not code."""
    out, code, i = [], "", 0
    while i < len(text):
        c = text[i]
        rest = text[i:].upper()
        if c == '"':
            end = text.find('"', i + 1)
            end = len(text) if end < 0 else end + 1
            out += [(code, True), (text[i:end], False)]
            code, i = "", end
        elif c == "'" or (rest.startswith("REM") and starts_statement(text, i)):
            out += [(code, True), (text[i:], False)]
            return out
        elif rest.startswith("DATA") and starts_statement(text, i):
            end, quoted = i, False
            while end < len(text) and not (text[end] == ":" and not quoted):
                quoted ^= text[end] == '"'
                end += 1
            out += [(code, True), (text[i:end], False)]
            code, i = "", end
        else:
            code += c
            i += 1
    out.append((code, True))
    return out


def on_code(text, change):
    return "".join(change(piece) if is_code else piece for piece, is_code in pieces(text))


def ends_in_code(text):
    last_piece, is_code = pieces(text)[-1]
    closed = text.count('"') % 2 == 0
    return is_code and closed and not re.search(r"\bDATA\b", text, re.IGNORECASE)


def jump_targets(records):
    targets = set()
    for _, text in records:
        for piece, is_code in pieces(text):
            if is_code:
                for match in JUMP.finditer(piece):
                    targets.update(int(n) for n in re.findall(r"\d+", match.group(2)))
    return targets


def relayout(source, seed):
    """Returns the program text laid out anew (DOS text), with the line ends
    it came with: CR LF, or CR alone in a file without any LF."""
    line_end = "\r\n" if "\n" in source else "\r"
    rnd = random.Random(seed)
    records = []
    for line in source.split(line_end):
        if line.strip():
            # Blanks or carriage returns in front of the number, and a number
            # run into its text, as some listings have them, are laid out
            # as "number blank text" like any other line.
            number, text = re.match(r"\s*(\d+) ?(.*)$", line, re.S).groups()
            records.append((int(number), text))
    numbers = {number for number, _ in records}
    moved = {}
    for target in sorted(jump_targets(records)):
        if target in numbers and target - 1 > 2 and target - 1 not in numbers \
                and rnd.random() < 0.7:
            moved[target] = target - 1
            numbers.add(target - 1)

    def send_jumps(piece):
        # A number that stays keeps its digits as written: 3 000 is line
        # 3000 to the interpreter, and 3 0 would be line 30.
        def one(match):
            return match.group(1) + re.sub(
                r"\d+", lambda n: str(moved[int(n.group(0))]) if int(n.group(0)) in moved
                else n.group(0), match.group(2))
        return JUMP.sub(one, piece)

    def spread_blanks(piece):
        parts = GO_APART.split(piece)
        return "".join(part if i % 2 else
                       re.sub(" ", lambda _: rnd.choice(BLANK_RUNS), part)
                       for i, part in enumerate(parts))

    lines = []
    for number, text in records:
        if number in moved:
            lines.append(f"{moved[number]} {rnd.choice(COMMENT_LINES)}")
        text = on_code(text, send_jumps)
        if rnd.random() < 0.5:
            text = on_code(text, spread_blanks)
        if rnd.random() < 0.4 and ends_in_code(text):
            text += rnd.choice(COMMENT_TAILS)
        lines.append(f"{number} {text}")
        if rnd.random() < 0.15:
            lines.append("")
    return line_end.join(lines) + line_end

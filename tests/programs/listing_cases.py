"""The programs that hold kv-list's listing against the interpreter's: made
by this script, the same each time (a fixed seed), so that the interpreter
saves or lists exactly these bytes at test time.

Text programs (the interpreter tokenizes them, then both list the result):
  keywords   every keyword beside names, numbers, strings, comments, DATA,
             other keywords and bytes above 127
  places     ' and ELSE in every place, WHILE, ?, GO TO, lines 0 and 65529
  numbers    every form of number a program can be typed with
  constants  single and double constants typed close to a decimal tie, over
             every decimal exponent, the ones whose listing rounds hard

Tokenized files, byte by byte (both list them as they are):
  bytes      every byte after and before keywords of each kind, the stored
             forms LIST hides, line numbers 0, 65529 and 65535, unknown
             tokens, a line feed in a line, random mixtures of tokens, and
             what PC-BASIC lists otherwise than the program holds
  patterns   single and double constants as bit patterns: every exponent,
             and large numbers within a hair of a rounding boundary

Usage: listing_cases.py NAME OUTPUT
"""

import random
import struct
import sys
from fractions import Fraction

KEYWORDS = """END FOR NEXT DATA INPUT DIM READ LET GOTO RUN IF RESTORE GOSUB RETURN
REM STOP PRINT CLEAR LIST NEW ON WAIT DEF POKE CONT OUT LPRINT LLIST WIDTH ELSE
TRON TROFF SWAP ERASE EDIT ERROR RESUME DELETE AUTO RENUM DEFSTR DEFINT DEFSNG
DEFDBL LINE WHILE WEND CALL WRITE OPTION RANDOMIZE OPEN CLOSE LOAD MERGE SAVE
COLOR CLS MOTOR BSAVE BLOAD SOUND BEEP PSET PRESET SCREEN KEY LOCATE TO THEN TAB(
STEP USR FN SPC( NOT ERL ERR STRING$ USING INSTR ' VARPTR CSRLIN POINT OFF INKEY$
> = < + - * / ^ AND OR XOR EQV IMP MOD \\ CVI CVS CVD MKI$ MKS$ MKD$ EXTERR FILES
FIELD SYSTEM NAME LSET RSET KILL PUT GET RESET COMMON CHAIN DATE$ TIME$ PAINT COM
CIRCLE DRAW PLAY TIMER ERDEV IOCTL CHDIR MKDIR RMDIR SHELL ENVIRON VIEW WINDOW
PMAP PALETTE LCOPY CALLS PCOPY LOCK UNLOCK LEFT$ RIGHT$ MID$ SGN INT ABS SQR RND
SIN LOG EXP COS TAN ATN FRE INP POS LEN STR$ VAL ASC CHR$ PEEK SPACE$ OCT$ HEX$
LPOS CINT CSNG CDBL FIX PEN STICK STRIG EOF LOC LOF""".split()


def text_program(lines):
    """Numbered lines as a DOS text file."""
    return b"".join(b"%d %s\r\n" % (number, text) for number, text in lines) + b"\x1a"


def numbered(texts, start=10, step=10):
    return [(start + i * step, t) for i, t in enumerate(texts)]


def keywords():
    texts = []
    for k in (word.encode("latin-1") for word in KEYWORDS):
        texts += [
            b"A " + k + b" B",
            b"A" + k + b"1:X1" + k + b"Y",
            b"1" + k + b"(X)" + k + b".5" + k + b"&H1F",
            b'"' + k + b'"' + k + b"'" + k,
            b"DATA " + k + b',"' + k + b'":' + k + b" " + k,
            b"REM " + k + b":" + k,
            b"\x82" + k + b"\xe9 " + k + b"\xb5" + k + b"=" + k + b"$",
        ]
    return text_program(numbered(texts))


def places():
    texts = [
        b"IF A THEN 20 ELSE 30",
        b"IF A THEN 20ELSE 30",
        b"IF A THEN PRINT A ELSE PRINT B",
        b"IF A THEN PRINT A:ELSE PRINT B",
        b"IF A THEN IF B THEN 10 ELSE 20 ELSE 30",
        b"IF A GOTO 10 ELSE IF B THEN 20 ELSE 30",
        b"IF A THEN ELSE 30",
        b"IF A THEN 'x ELSE 'y",
        b"IF A THEN 20 ELSE 'z",
        b"IF (A)THEN(B)ELSE(C)",
        b"X=1 ELSE 2",
        b"ELSE 20",
        b":ELSE",
        b"PRINT \"ELSE\";:REM ELSE",
        b"' comment",
        b"'",
        b"PRINT'comment",
        b"PRINT 'comment",
        b"A=1 ' comment",
        b"A=1' comment ' again",
        b"REM' x",
        b"REM",
        b"DATA 1,2'x",
        b"DATA \"'\",'x",
        b"PRINT \"'\"'\"",
        b"GOTO 10'x",
        b"GOSUB 10 'x",
        b"ON X GOTO 10,20'x",
        b"'''",
        b"':ELSE:'",
        b"WHILE A:WEND",
        b"WHILE (A)",
        b"WHILE+A",
        b"WHILE -A",
        b"WHILE A ' loop",
        b"? A,B;",
        b"?\"X\"",
        b"GO TO 10",
        b"GO SUB 20",
        b"A>=B:A<>B:A=<B:A=>B:A><B",
        b"FOR I=1 TO 10 STEP 2:NEXT I",
        b"DEF FNA(X)=X*2:PRINT FNA(3)",
        b"PRINT TAB(5);SPC(3);USR(0);USR1(2)",
        b"X=VARPTR(A):Y=INSTR(A$,\"B\")",
        b"PRINT USING \"##.#\";A",
        b"LINE (1,2)-(3,4),,BF",
        b"OPEN \"F\" FOR INPUT AS #1",
        b"MID$(A$,1)=\"X\"",
        b"10 PRINT",
        b"  PRINT   \"INDENTED\"",
        b"\tPRINT \"TAB\"",
    ]
    lines = [(0, b" PRINT \"ZERO\"")] + numbered(texts) + [(65529, b"END")]
    return text_program(lines)


def numbers():
    typed = [
        b"&H0", b"&HF", b"&HFF", b"&H7FFF", b"&H8000", b"&HFFFF", b"&hab",
        b"&O0", b"&O7", b"&O177777", b"&77", b"&o12",
        b"0", b"1", b"9", b"10", b"11", b"255", b"256", b"32767", b"32768",
        b"-32768", b"-1", b"65535", b"65536", b"100000", b"1000000",
        b"1.5", b".1", b"0.5", b"1.", b"1.50", b"123.456", b"1E10", b"1E+10",
        b"1E-10", b"1D10", b"1D-10", b"1#", b"1!", b"1%", b"2.5#", b"2.5!",
        b"1234567", b"12345678", b"1234567.5", b"123456789",
        b"12345678901234567890", b"3.141592653589793", b"3.14159265358979323",
        b".0000001", b".00000001", b"1E-38", b"1E38", b"1.7E38", b"1D-38",
        b"1D38", b"9999999", b"9999999.5", b"99999995", b"1.5E-40",
    ]
    texts = [b"X=" + t + b":Y=-" + t + b":PRINT " + t for t in typed]
    texts += [
        b"GOTO 100:GOSUB 65529:RETURN 10",
        b"IF A THEN 10 ELSE 20",
        b"ON A GOTO 10,20,30:ON A GOSUB 40,50",
        b"RESTORE 10:RUN 20:LIST 10-20:DELETE 10-20:EDIT 10",
        b"RESUME 10:RESUME NEXT:RESUME 0",
        b"IF ERL=100 THEN 10",
        b"PRINT 1+2-3*4/5^6\\7 MOD 8",
    ]
    return text_program(numbered(texts))


def constants():
    """Constants typed close to a tie between two listings: the digit that
    decides stands one place behind the listed digits, and is 5 or near
    it, with more digits behind it."""
    rng = random.Random(25)
    texts = []
    for exponent in range(-38, 39):
        for form in (b"!", b"#"):
            digits = 7 if form == b"!" else 16
            items = []
            for _ in range(3):
                mantissa = "".join(rng.choice("0123456789") for _ in range(digits))
                mantissa = str(rng.randint(1, 9)) + mantissa[1:]
                tail = rng.choice(["5", "49", "51", "4999", "5001", "50"])
                tail += "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 3)))
                letter = "E" if form == b"!" else "D"
                items.append(f"{mantissa[0]}.{mantissa[1:]}{tail}{letter}{exponent:+d}")
            texts.append(b"X=" + items[0].encode() + b":Y=-" + items[1].encode() +
                         b":Z=" + items[2].encode())
    # Values around the change from fixed to exponent notation.
    for text in (b".0000001", b".00000001", b"9999999", b"10000000", b"16777216",
                 b".000000000000001#", b".0000000000000001#", b"9999999999999999#",
                 b"99999999999999999#", b"1E-39", b"2.9E-39", b"1.701411E38"):
        texts.append(b"X=" + text)
    return text_program(numbered(texts))


# --- tokenized files, byte by byte ------------------------------------------

PAYLOAD = {0x0B: 2, 0x0C: 2, 0x0D: 2, 0x0E: 2, 0x0F: 1, 0x1C: 2, 0x1D: 4, 0x1F: 8}


def tokenized(lines, pointer=0x1000):
    """The records as the interpreter saves them (the pointers are made up:
    no reader follows them) and the end."""
    out = bytearray(b"\xff")
    for number, body in lines:
        pointer += 5 + len(body)
        out += struct.pack("<HH", pointer & 0xFFFF or 1, number) + body + b"\x00"
    return bytes(out + b"\x00\x00\x1a")


def unit(byte):
    """A byte with the bytes of its number behind it, if it starts one."""
    if byte == 0x1D:
        return b"\x1d\x00\x00\x40\x81"
    if byte == 0x1F:
        return b"\x1f" + bytes(6) + b"\x40\x81"
    if byte in PAYLOAD:
        return bytes([byte]) + b"\x05" * PAYLOAD[byte]
    if byte in (0xFD, 0xFE, 0xFF):
        return bytes([byte, 0x81])
    return bytes([byte])


def random_item(rng):
    r = rng.random()
    if r < 0.25:
        return bytes([rng.choice(b"ABCXYZabc0123456789")])
    if r < 0.45:
        return bytes([rng.randrange(0x81, 0xF5)])
    if r < 0.55:
        return bytes([rng.choice([0xFD, 0xFE, 0xFF]), rng.randrange(0x80, 0xAA)])
    if r < 0.70:
        token = rng.choice(list(PAYLOAD) + list(range(0x11, 0x1C)))
        return bytes([token]) + bytes(rng.randrange(1, 256) for _ in range(PAYLOAD.get(token, 0)))
    if r < 0.85:
        return bytes([rng.choice(b" !#$%&()*+,-./:;<=>?@[\\]^_`{|}~")])
    if r < 0.92:
        return b":" + rng.choice([b"\xa1", b"\x8f\xd9"])
    if r < 0.96:
        return bytes([rng.choice([c for c in range(1, 0x20) if c not in PAYLOAD])])
    return bytes([rng.randrange(0x80, 0x100)])


def byte_cases():
    rng = random.Random(26)
    bodies = []
    # Each byte after and before a keyword of each kind: letters (END, and
    # CVI of two bytes), one that never takes a blank behind it (USR), an
    # operator (+), the bare ' and ELSE behind a colon.
    for keyword in (b"\x81", b"\xfd\x81", b"\xd0", b"\xe9", b"\xd9", b"\xce"):
        for byte in range(1, 256):
            if byte in (0x22, 0x8F, 0xD9, 0xA1):
                continue
            bodies.append(b"A" + keyword + unit(byte))
            bodies.append(unit(byte) + keyword + b"A")
    for byte in range(1, 256):
        bodies.append(b"A:\xa1" + unit(byte))
        bodies.append(unit(byte) + b":\xa1A")
        bodies.append(unit(byte) + b":\x8f\xd9" + unit(byte))
    bodies += [
        b"\xb1\xe9X", b"\xb1\xe9 X", b"\xb1X", b"\xb1\xe9", b"\xb1\xe9\xeaX",
        b"A\nB", b"\x91\"a\nb\"", b"\x8f a\nb", b"\x84 1\n2",
        b"\x91\"\x81\x8f\xd9\"\x81", b"\x8f\x81\xa1\x91", b"\x8f\xd9x", b"\xd9\xd9",
        b"\x84 x\xa1y", b"\x84 \"\x81\",\x81",
        b"\xff", b"\xfd", b"A\xfe", b"\xfe\xa4", b"\xfd\x87", b"\xff\xa6\x81",
        b"\x10\x1e\x7f\x80", b"\t\tA", b" \tA", b"",
    ]
    for _ in range(600):
        body = b"".join(random_item(rng) for _ in range(rng.randrange(1, 14)))
        bodies.append(body.replace(b"\x22", b"Q").replace(b"\x8f", b"\x81")
                      .replace(b"\xd9", b"\x81"))
    # What PC-BASIC lists otherwise than the program holds (the names of
    # list_referee.py's allowances): ELSE not stored behind a colon, WHILE
    # with more than its one +, number tokens in strings and comments, and
    # lines that list longer than 255 characters.
    bodies += [
        b"\xa1 20", b"\xa1\xa1", b"X=(\xa1", b"\xd0\xa1", b"1.5#\xa1",
        b"\xb1\xe9\xe9X", b"\xb1\xe9\xe9\xe9\x11",
        b"\x91\"\x11\x18\x19\"", b"\x91\"\x0f\x13\"", b"\x8f \x1d\x01\x02\x03\x04",
        b":\x8f\xd9 \x0c\xff\xff", b"\x91\"UP(\x18), DOWN(\x19)\"",
        b"\x91\"" + b"X" * 300, b"\x91" * 120, b"A\x81" * 100,
    ]
    lines = [(0, b" \x8f zero")] + numbered(bodies, start=1, step=1)
    return lines + [(65529, b"\x81"), (65535, b"\x91 \"LAST\"")]


def mbf_bytes(mantissa, exponent, size, negative=False):
    bits = 8 * (size - 1)
    body = bytearray((mantissa >> (8 * i)) & 0xFF for i in range(size - 1))
    body[-1] = (body[-1] & 0x7F) | (0x80 if negative else 0)
    return bytes(body) + bytes([exponent])


def distance_to_boundary(mantissa, exponent, size):
    """How far, relative to the value, the exactly scaled value of a number
    below 10^digits lies from the nearest point where its listing's last
    digit changes (the number scaled to its digits, rounded to its
    precision, then to an integer)."""
    digits, bits = (7, 24) if size == 4 else (16, 56)
    value = Fraction(mantissa) * Fraction(2) ** (exponent - 128 - bits)
    shift = 0
    while value * Fraction(10) ** shift >= 10 ** digits:
        shift -= 1
    while value * Fraction(10) ** shift < 10 ** (digits - 1):
        shift += 1
    y = value * Fraction(10) ** shift
    length = y.numerator // y.denominator
    top = length.bit_length()
    unit_ = Fraction(2) ** (top - bits)
    # The integer rounding flips at n + 1/2, which the rounding to the
    # precision moves to n + 1/2 - unit/2 when the unit is below 1.
    fraction = y - length
    boundary = Fraction(1, 2) - (unit_ / 2 if unit_ < 1 else 0)
    return shift, abs(fraction - boundary) / y


# For numbers below 10^7 (10^16) the interpreter's own scaling is off by up
# to 3e-9 (4e-19) of the value in ways that kv-list does not model (it
# scales them exactly): within this much of a point where the listing's
# last digit changes, the interpreter's last digit may be one off.
HAIR = {4: Fraction(1, 10 ** 8), 8: Fraction(1, 10 ** 18)}


def a_hair_from_rounding(stored):
    """Whether the constant of these stored bytes (mantissa, exponent) is
    one whose last listed digit the interpreter may give one off."""
    size = len(stored)
    if stored[-1] == 0:
        return False
    bits = 8 * (size - 1)
    mantissa = int.from_bytes(stored[:-1], "little") | (1 << (bits - 1))
    shift, distance = distance_to_boundary(mantissa, stored[-1], size)
    return shift >= 0 and distance < HAIR[size]


def patterns():
    """Constants as bit patterns, over every exponent, but for those a hair
    from a rounding point below 10^7 (10^16) (HAIR).  Large numbers the
    interpreter scales as kv-list does, and those within a hair of a
    rounding point are all here."""
    rng = random.Random(27)
    bodies = []
    for size in (4, 8):
        bits = 8 * (size - 1)
        token = b"\x1d" if size == 4 else b"\x1f"
        for exponent in range(1, 256):
            made = 0
            while made < 3:
                mantissa = rng.getrandbits(bits) | (1 << (bits - 1))
                if a_hair_from_rounding(mbf_bytes(mantissa, exponent, size)):
                    continue
                bodies.append(b"X=" + token + mbf_bytes(mantissa, exponent, size, rng.random() < 0.3))
                made += 1
        # Large numbers a hair from a boundary: the mantissa's last bits
        # walked until the scaled value lies within 1e-9 (1e-18) of one.
        for exponent in range(150 if size == 4 else 180, 256, 3):
            for _ in range(4):
                mantissa = rng.getrandbits(bits) | (1 << (bits - 1))
                for step in range(1 << 12):
                    shift, distance = distance_to_boundary(mantissa + step, exponent, size)
                    if shift < 0 and distance < Fraction(1, 10 ** (9 if size == 4 else 18)):
                        bodies.append(token + mbf_bytes(mantissa + step, exponent, size))
                        break
    # Zero in every form, and the smallest and largest numbers.
    for size, token in ((4, b"\x1d"), (8, b"\x1f")):
        bodies += [token + bytes(size), token + bytes(size - 2) + b"\x80\x00",
                   token + b"\x01" + bytes(size - 2) + b"\x00",
                   token + bytes(size - 1) + b"\x01", token + b"\xff" * (size - 1) + b"\xff"]
    return numbered(bodies, start=1, step=1)


TEXT = {"keywords": keywords, "places": places, "numbers": numbers,
        "constants": constants}
BYTES = {"bytes": byte_cases, "patterns": patterns}
# The tokenized cases go into files of at most this many lines: the
# interpreter holds at most 64 KB.
LINES_PER_FILE = 2500


def tokenized_files(name):
    lines = BYTES[name]()
    return [tokenized(lines[i:i + LINES_PER_FILE])
            for i in range(0, len(lines), LINES_PER_FILE)]


def main():
    name, output = sys.argv[1], sys.argv[2]
    if name in TEXT:
        with open(output, "wb") as f:
            f.write(TEXT[name]())
    else:
        for index, data in enumerate(tokenized_files(name)):
            with open(f"{output}.{index}", "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

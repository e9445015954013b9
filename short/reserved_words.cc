#include "short/reserved_words.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kv::short_names {

namespace {

// The interpreter's statements, functions and operators, followed by the
// words that its statement syntax uses (OPEN ... FOR OUTPUT, DEF SEG,
// LOCK ... SHARED, LINE ... ,BF).  A program cannot use any of them as a
// variable, and renaming one would break the line.
// clang-format off
constexpr std::array kWords = std::to_array<std::string_view>({
    "IF",      "THEN",     "ELSE",    "AND",     "OR",       "TO",
    "GOSUB",   "GOTO",     "FOR",     "NEXT",    "PRINT",    "PRINT#",
    "RETURN",  "WHILE",    "WEND",    "CLOSE",   "CLS",      "COLOR",
    "COM",     "COMMON",   "CONT",    "COS",     "CSNG",     "CSRLIN",
    "CVI",     "CVS",      "CVD",     "DATA",    "DATE$",    "DEF",
    "DELETE",  "DIM",      "DRAW",    "EDIT",    "END",      "ENVIRON",
    "ENVIRON$", "EOF",     "ERASE",   "ERDEV",   "ERDEV$",   "ERR",
    "ERL",     "ERROR",    "EXP",     "FIELD",   "FILES",    "FIX",
    "BSAVE",   "CDBL",     "FRE",     "GET",     "CHR$",     "CALL",
    "HEX$",    "ABS",      "INKEY$",  "INP",     "INPUT",    "INPUT#",
    "INPUT$",  "INSTR",    "INT",     "IOCTL",   "IOCTL$",   "KEY",
    "KILL",    "LEFT$",    "LEN$",    "LET",     "LINE",     "LIST",
    "LLIST",   "LOAD",     "LOC",     "LOCATE",  "LOF",      "LOG",
    "LPOS",    "LPRINT",   "USING",   "LSET",    "RSET",     "MERGE",
    "MID$",    "MKDIR",    "MKI$",    "MKS$",    "MKD$",     "MOTOR",
    "NAME",    "NEW",      "OCT$",    "ON",      "OPEN",     "OPTION",
    "BASE",    "OUT",      "PAINT",   "PEEK",    "PEN",      "PLAY",
    "PMAP",    "POINT",    "POKE",    "POS",     "CHAIN",    "CHDIR",
    "PSET",    "PRESET",   "PUT",     "RANDOMIZE", "READ",   "REM",
    "RENUM",   "RESET",    "RESTORE", "RESUME",  "CIRCLE",   "RIGHT$",
    "RMDIR",   "RND",      "RUN",     "SAVE",    "SCREEN",   "SGN",
    "SHELL",   "SIN",      "SOUND",   "SPACE$",  "SPC",      "SQR",
    "STICK",   "STOP",     "STR$",    "STRIG",   "STRING$",  "SWAP",
    "SYSTEM",  "TAB",      "TAN",     "TIME$",   "TIMER",    "TRON",
    "TROFF",   "USR",      "VAL",     "VARPTR",  "VARPTR$",  "VIEW",
    "WAIT",    "CLEAR",    "CINT",    "WIDTH",   "WINDOW",   "WRITE",
    "WRITE#",  "ATN",      "AUTO",    "DEFDBL",  "DEFINT",   "DEFSNG",
    "DEFSTR",  "EQV",      "IMP",     "INTER$",  "KEY$",     "LEN",
    "MOD",     "NOT",      "OFF",     "BEEP",    "STEP",     "ASC",
    "BLOAD",   "XOR",      "AS",      "OPEN#",   "CLOSE#",   "LPRINT#",
    "PUT#",    "GET#",
    // Keywords of the interpreter missing from the list above.
    "CALLS",   "EXTERR",   "LCOPY",   "LOCK",    "UNLOCK",   "NOISE",
    "PALETTE", "PCOPY",    "TERM",
    // Words of statement syntax.
    "ACCESS",  "ALL",      "APPEND",  "OUTPUT",  "RANDOM",   "SEG",
    "SHARED",
    // The box options of LINE are read as letters, not as a keyword; B is
    // one letter and never renamed, BF must not be either.
    "BF",
});
// clang-format on

// Every name run of a program is looked up: in sorted order a lookup takes
// eight comparisons instead of two hundred.
constexpr auto kSortedWords = [] {
  auto words = kWords;
  std::ranges::sort(words);
  return words;
}();

constexpr std::size_t kLongestWord =
    std::ranges::max(kWords, {}, &std::string_view::size).size();

}  // namespace

bool is_reserved_word(std::string_view word) {
  return word.size() <= kLongestWord &&
         std::ranges::binary_search(kSortedWords, word);
}

std::span<const std::string_view> reserved_words() { return kWords; }

}  // namespace kv::short_names

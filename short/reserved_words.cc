#include "short/reserved_words.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "common/text.h"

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

// GO is no reserved word, but the scan looks for it among them.
constexpr std::string_view kGo = "GO";

constexpr WordKind kind_of_listed(std::string_view word) {
  constexpr std::pair<std::string_view, WordKind> kSpecial[] = {
      {"REM", WordKind::kRem},       {"COMMON", WordKind::kCommon},
      {"CHAIN", WordKind::kChain},   {"ALL", WordKind::kAll},
      {"DATA", WordKind::kData},     {"DEF", WordKind::kDef},
      {"DEFINT", WordKind::kDefInt}, {"DEFSNG", WordKind::kDefSng},
      {"DEFDBL", WordKind::kDefDbl}, {"DEFSTR", WordKind::kDefStr},
      {kGo, WordKind::kGo},
  };
  for (const auto& [special, kind] : kSpecial)
    if (word == special) return kind;
  return WordKind::kReserved;
}

// Every name run of a program is looked up, and most are no reserved word:
// an open hash table, made at compile time, settles nearly every lookup
// with one probe, where the list would take two hundred comparisons.
constexpr std::size_t kSlots = 1024;  // a power of two, above 4x the words

// Length, first, second and last letter tell the words well apart.
constexpr std::size_t slot_of(std::string_view word) {
  std::size_t hash = word.size();
  for (const char c :
       {word.front(), word[word.size() > 1 ? 1 : 0], word.back()})
    hash = hash * 31 + static_cast<unsigned char>(c);
  return hash & (kSlots - 1);
}

constexpr std::size_t next_slot(std::size_t slot) {
  return (slot + 1) & (kSlots - 1);
}

struct Entry {
  std::string_view word;
  WordKind kind = WordKind::kName;
};

constexpr auto kTable = [] {
  std::array<Entry, kSlots> table{};
  const auto enter = [&table](std::string_view word) {
    std::size_t slot = slot_of(word);
    while (!table[slot].word.empty() && table[slot].word != word)
      slot = next_slot(slot);
    table[slot] = {word, kind_of_listed(word)};
  };
  for (const std::string_view word : kWords) enter(word);
  enter(kGo);
  return table;
}();

// The characters at `at` of the table's words, by first letter and length.
constexpr CharacterSets characters_by_first_letter_and_length(
    std::size_t (*at)(std::string_view)) {
  CharacterSets characters{};
  for (const Entry& entry : kTable) {
    const std::string_view word = entry.word;
    if (word.empty()) continue;
    const char c = word[at(word)];
    if (word.size() > kLongestListedWord || word[0] < 'A' || word[0] > 'Z' ||
        c < 32 || c >= 96)
      throw "a reserved word beyond the table";  // a compile-time error
    characters[word[0] - 'A'][word.size()] |= std::uint64_t{1} << (c - 32);
  }
  return characters;
}

}  // namespace

constexpr CharacterSets kListedSeconds =
    characters_by_first_letter_and_length(
        [](std::string_view word) -> std::size_t { return word.size() > 1; });
constexpr CharacterSets kListedLasts =
    characters_by_first_letter_and_length(
        [](std::string_view word) { return word.size() - 1; });

WordKind listed_word_kind(std::string_view word) {
  for (std::size_t slot = slot_of(word); !kTable[slot].word.empty();
       slot = next_slot(slot))
    if (same_text(kTable[slot].word, word)) return kTable[slot].kind;
  return WordKind::kName;
}

bool is_reserved_word(std::string_view word) {
  const WordKind kind = word_kind(word);
  return kind != WordKind::kName && kind != WordKind::kGo;
}

std::span<const std::string_view> reserved_words() { return kWords; }

}  // namespace kv::short_names

// What kv-xref learns of a program: the facts of each section of its
// report, gathered line by line.  The text report and the JSON document
// are both written from one CrossReference, so that they say the same.
//
// Lines are named by labels: a numbered line by its number ("100", leading
// zeros dropped), an un-numbered one (kv-plain's output) by its position
// among the records of the file ("#12"), as no number exists for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::xref {

// One line that refers to a target, and how: "GOTO", "ON...GOSUB",
// "ON ERROR", "ERL", ...; `times` when the line does so more than once.
struct Referral {
  std::string line;
  std::string keyword;
  std::size_t times = 1;
  bool operator==(const Referral&) const = default;
};

// A line number that something refers to, with every referral in the
// order the referring lines stand.  `exists` is false only for a number
// that ERL is compared with by < or >, which divides the lines there
// without being one.
struct Target {
  std::int32_t line = 0;
  bool exists = true;
  std::vector<Referral> from;
  bool operator==(const Target&) const = default;
};

// A reference to a line that does not exist, reported as kv-renum reports
// it ("Undefined line 99 in 140").
struct Undefined {
  std::string number;  // as written, without blanks and leading zeros
  std::string in;      // the referring line
  std::string report;
  bool operator==(const Undefined&) const = default;
};

// A GOSUB target (also of ON ... GOSUB and event traps) and its callers.
struct Subroutine {
  std::int32_t line = 0;
  std::vector<std::string> callers;
  bool operator==(const Subroutine&) const = default;
};

// Lines after one that cannot go on to the next (its last statement is an
// unconditional GOTO, END, STOP, RETURN, RUN, SYSTEM, RESUME or CHAIN, or
// an IF whose THEN and ELSE both end so), up to the next line that
// something refers to.  Lines of nothing but DATA and comments do nothing
// when reached and are not listed.
struct UnreachableRun {
  std::string after;    // the line that ends the flow
  std::string keyword;  // what ends it there
  std::vector<std::string> lines;
  bool operator==(const UnreachableRun&) const = default;
};

// A line where a variable is set, and by what: "=", "LET", "INPUT",
// "LINE INPUT", "READ", "FOR", "NEXT", "FIELD", "LSET", "RSET", "SWAP", "GET",
// "MID$", "COMMON" (a chained program hands it over), "DEF FN" (a
// parameter).
struct SetLine {
  std::string line;
  std::string by;
  bool operator==(const SetLine&) const = default;
};

struct Variable {
  std::string name;  // as first spelt, upper case
  std::string type;  // "integer", "single", "double", "string"
  bool array = false;
  std::vector<std::string> spellings;  // as written, each once
  std::optional<std::string> dimensioned;  // the DIM line of an array
  std::vector<SetLine> set;
  std::vector<std::string> read;
  bool operator==(const Variable&) const = default;
};

// Names that would be one variable where only the first two characters
// of a name count: those that share `key` (and type, and being an array).
struct LookAlikes {
  std::string key;
  std::vector<std::string> names;
  bool operator==(const LookAlikes&) const = default;
};

// What looks wrong among the variables, each name as Variable::name gives
// it (an array with "()" behind).
struct Warnings {
  std::vector<std::string> read_never_set;
  std::vector<std::string> set_never_read;
  // Names that differ only by their type suffix (A and A$).
  std::vector<std::vector<std::string>> differ_by_suffix;
  // Names that are an array and a scalar both.
  std::vector<std::string> array_and_scalar;
  std::vector<LookAlikes> first_two_characters;
  bool operator==(const Warnings&) const = default;
};

struct KeywordUse {
  std::string keyword;  // "PRINT", "LINE INPUT", "PRINT #", "DEF SEG"
  std::size_t count = 0;
  std::vector<std::string> lines;  // each once, in the order they stand
  // What of the machine it needs ("screen", "sound", "memory and ports",
  // "files", "printer", "devices"), empty for a keyword of the language.
  std::string machine;
  bool operator==(const KeywordUse&) const = default;
};

struct Counts {
  std::size_t lines = 0;
  std::size_t statements = 0;
  std::size_t comments = 0;
  std::size_t variables = 0;
  std::size_t jumps = 0;       // references that go to a line
  std::size_t references = 0;  // every line reference, jumps included
  std::size_t undefined = 0;
  bool operator==(const Counts&) const = default;
};

struct CrossReference {
  // What to know before reading the rest: lines out of order, un-numbered
  // lines, letters that DEFtype statements give two types.
  std::vector<std::string> notes;
  std::vector<Target> targets;  // by line number
  std::vector<Undefined> undefined;
  std::vector<Subroutine> subroutines;  // by line number
  std::vector<UnreachableRun> unreachable;
  std::vector<Variable> variables;  // by name, then type, scalars first
  Warnings warnings;
  std::vector<KeywordUse> keywords;  // alphabetically
  Counts counts;
  bool operator==(const CrossReference&) const = default;
};

}  // namespace kv::xref

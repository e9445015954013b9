// What one line of a program says, as the cross reference needs it: the
// variables it sets and reads, the keywords it uses, its statements and
// comments, and whether the run can go on from it to the next line.  The
// words come from kv-short's name scan (short/name_scan.h), which tells
// names, reserved words, strings, DATA items and comments apart; this
// reads the statements they make.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "short/name_scan.h"

namespace kv::xref {

// The type that DEFINT, DEFSNG, DEFDBL and DEFSTR give to names without a
// suffix, by their first letter, as the statements stand in the program:
// each applies to the names that follow it.
class LetterTypes {
 public:
  LetterTypes() { types_.fill('!'); }
  void declare(const short_names::Declaration& declaration);
  // The type suffix of a name: its own, or its letter's.
  char type_of(std::string_view name) const;

 private:
  std::array<char, 26> types_{};
};

// How a line uses a variable.
enum class Use { kRead, kSet, kDimension };

struct NameUse {
  std::size_t start = 0;  // where the line writes it, [start, end)
  std::size_t end = 0;
  std::string name;     // as the scan names it: upper case, with any suffix
  std::string written;  // as the line writes it
  char type = '!';      // % ! # $
  bool array = false;
  Use use = Use::kRead;
  std::string by;  // for kSet: the statement that sets it ("=", "INPUT")
  bool operator==(const NameUse&) const = default;
};

struct LineFacts {
  std::vector<NameUse> names;  // in the order they stand
  // Each keyword as often as it stands, as the report names it.
  std::vector<std::string> keywords;
  std::vector<short_names::Declaration> declarations;
  std::size_t statements = 0;
  std::size_t comments = 0;
  // A statement other than DATA and comments: the line does something
  // when it is reached.
  bool executes = false;
  // GET # reads a record into the variables that FIELD lists.
  bool reads_record = false;
  // The keyword after which the run cannot go on to the next line, or
  // empty: the line's last statement ends the flow unconditionally.
  std::string ends_flow;
};

// What of the machine a keyword of LineFacts::keywords needs: "screen",
// "sound", "memory and ports", "files", "printer" or "devices"; empty for a
// keyword of the language alone.
std::string_view machine_of(std::string_view keyword);

// Reads the record from `from` on (behind its line number); the types of
// the names follow `types`, which the line's DEFtype statements change.
LineFacts read_line(std::string_view record, std::size_t from,
                    LetterTypes& types);

}  // namespace kv::xref

// Finding the variable names of one BASIC record.  The scan reads plain
// text, not tokenized BASIC: a name is a run of name characters that
// begins with a letter, and whatever BASIC does not read as a variable
// (string literals, comments, DATA items, numbers, &H and &O constants,
// reserved words, GO TO and GO SUB written apart, user functions and the
// word after DEF) is passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_text.h"

namespace kv::short_names {

// Longest name the interpreter tells apart; a longer run is known by its
// first 40 characters (and its type suffix).
inline constexpr std::size_t kMaxNameLength = 40;

// One variable name found in a record: the run [start, end) as written and
// the name it stands for.
struct NameRun {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;  // upper case, at most 40 characters and a type suffix
  bool operator==(const NameRun&) const = default;
};

// The letters a DEFINT, DEFSNG, DEFDBL or DEFSTR statement lists, whose
// names without a type suffix take its type: bit 0 for A to bit 25 for Z.
using LetterSet = std::uint32_t;

// One DEFtype statement: the type suffix it stands for (DEFINT %, DEFSNG !,
// DEFDBL #, DEFSTR $) and the letters it lists.
struct Declaration {
  char type = '!';
  LetterSet letters = 0;
  bool operator==(const Declaration&) const = default;
};

struct RecordScan {
  std::vector<NameRun> names;             // in the order they stand
  std::vector<Declaration> declarations;  // one per DEFtype statement
  // Names that something outside the code of this program refers to, so
  // they must keep their spelling: those of a COMMON statement (a chained
  // program shares them) and those that a string literal or a DATA item
  // holds as =NAME; or XNAME; (DRAW and PLAY take the value of such a
  // variable, or run it as part of their string, wherever the string was
  // made), also the variables of an array element's subscripts (=L(I);).
  std::vector<std::string> shared;
  // CHAIN ... ALL hands every variable to the chained program.
  bool shares_all = false;
};

// What the scan of one record finds, told as it finds it.  The name views
// last until the call returns.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // A variable's run [start, end) as written, and the name it stands for.
  virtual void name(std::size_t start, std::size_t end,
                    std::string_view name) = 0;
  virtual void declaration(const Declaration& declaration) = 0;
  // A name that must keep its spelling (see RecordScan::shared).
  virtual void shared(std::string_view name) = 0;
  // CHAIN ... ALL.
  virtual void shares_all() = 0;

  // The rest of the code, for a reader that wants all of it (the cross
  // reference); renaming needs none of it and does not ask.  Told only
  // when `wants_code` is true.
  virtual bool wants_code() const { return false; }
  // A reserved word [start, end) as written, and the word: upper case,
  // without the # that PRINT# and its kind run into (FIELD#2 is FIELD).
  // FN and USR in front of a name are words of their own.  GO TO and
  // GO SUB written apart are told as GOTO and GOSUB.
  virtual void reserved_word(std::size_t /*start*/, std::size_t /*end*/,
                             std::string_view /*word*/) {}
  // A string literal [start, end), its quotes included.
  virtual void string_literal(std::size_t /*start*/, std::size_t /*end*/) {}
  // The items of a DATA statement, [start, end).
  virtual void data_items(std::size_t /*start*/, std::size_t /*end*/) {}
  // A comment (REM or ') from `start` to the end of the record.
  virtual void comment(std::size_t /*start*/) {}
  // A variable that a DRAW or PLAY string of the record reads by name.
  virtual void string_variable(std::string_view /*name*/) {}
};

// Scans the record, telling `sink` what it finds.  Tabs count as blanks.
void scan_record(std::string_view record, ScanSink& sink);

// The variable names and type declarations of the record, gathered.
RecordScan scan_record(std::string_view record);
std::vector<NameRun> find_names(std::string_view record);

}  // namespace kv::short_names

// Where the code of a record of a BASIC program refers to line numbers,
// found the way the interpreter reads the record:
//
//  - behind GOTO and GOSUB (also written GO TO and GO SUB, as
//    go_keyword_end reads them), a list of numbers separated by commas, as
//    in ON X GOTO 100, 200,,300;
//  - behind THEN, ELSE, RESTORE, RESUME, RETURN, RUN and EDIT, one number;
//  - behind LIST, LLIST and DELETE, a range: 100-200, -200 or 100-;
//  - a number compared with ERL by a relational operator, in either order
//    and also in parentheses or behind arithmetic that leaves ERL as it is
//    (ERL >= 100, 100 = ERL, (ERL) = 100, ERL + 0 = 100): the interpreter's
//    own renumbering misses the second order and so breaks the error
//    handler that uses it.  Compared by < or > with a number that is no
//    line, such as ERL > 425, the number is the boundary between two lines
//    (see ErlBoundary).  The numbers of a comparison with ERL that cannot
//    be read for sure (ERL + 10 = 30) are found as well, marked unclear.
//
// The keywords are those of common/line_references.h but CHAIN, whose
// number is a line of the program it loads, and the numbers are read by
// its rules (blanks and tabs between digits count for nothing, so
// ON X GOTO 10, 20 30 refers to lines 10 and 2030).  The keywords are found
// in any letter case, and only where they begin a word: XGOTO 10 is a name
// and a number, but a number may run into the word behind it (THEN 100ELSE
// 200).  A keyword written together with its number (GOTO100) counts as
// both.  Nothing inside a string literal, a comment (REM, ') or the items
// of a DATA statement is a reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_references.h"

namespace kv {

// How a number compared with ERL divides the lines of the program, for a
// number that is no line: such a comparison still tells the lines before
// some line from that line and the ones behind it.
enum class ErlBoundary {
  kNone,         // no ordering comparison: none at all, or = and <>
  kFromNumber,   // at the first line numbered n or above: ERL >= n, ERL < n
  kAboveNumber,  // at the first line numbered above n: ERL > n, ERL <= n
};

struct LineReference {
  std::size_t start = 0;  // the first digit
  std::size_t end = 0;    // behind the last digit
  // The number, or kNoSuchLine for one past the highest line number.
  std::int32_t line = 0;
  // ON ERROR GOTO 0 and RESUME 0: the 0 there names no line.
  bool zero_names_no_line = false;
  ErlBoundary boundary = ErlBoundary::kNone;
  // A number that may be a line compared with ERL, in a form that cannot
  // be read for sure (ERL + 10 = 30, FN A(ERL) = 30): what it names is not
  // known.
  bool unclear = false;
  // The keyword the number belongs to: ERL for a number compared with it,
  // whichever stands first.
  const LineKeyword* keyword = nullptr;
  // Behind GOTO or GOSUB of an ON statement (ON X GOTO 10,20, ON KEY(1)
  // GOSUB 50), and of ON ERROR GOTO.
  bool in_on_statement = false;
  bool after_on_error = false;
  // Its keyword is written in capitals alone, as kv-plain without /L
  // takes keywords.
  bool keyword_in_capitals = true;
  bool operator==(const LineReference&) const = default;
};

// Whether a reference is reported as one to a line that does not exist,
// given whether the program has a line of its number: a 0 that names no
// line is none, a number that ERL is compared with by < or > is a boundary
// between lines, which need not be a line, and what an unclear comparison
// names is not known.
inline bool is_undefined(const LineReference& reference, bool line_exists) {
  return !reference.zero_names_no_line && !line_exists && !reference.unclear &&
         reference.boundary == ErlBoundary::kNone;
}

// The references of the record from `from` on (the start of its text,
// behind its line number), in the order they stand.
std::vector<LineReference> find_references(std::string_view record,
                                           std::size_t from);

// A number as a report shows it: its digits as written (`written`),
// without the blanks between them and without leading zeros.
std::string reported_number(std::string_view written);

// The report of a reference to a line that does not exist, in the words
// of the interpreter's own renumbering: "Undefined line 99 in 140", the
// number as reported_number shows it and the line that holds it.
std::string undefined_line_report(std::string_view written, long in_line);
// The same with the line as a label of its own: "#12" for the twelfth
// record, which has no number.
std::string undefined_line_report(std::string_view written,
                                  std::string_view in_line);

}  // namespace kv

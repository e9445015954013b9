// Where a record of a BASIC program refers to line numbers, found the way
// the interpreter reads the record:
//
//  - behind GOTO and GOSUB (also written GO TO and GO SUB, as
//    go_keyword_end reads them), a list of numbers separated by commas, as
//    in ON X GOTO 100, 200,,300;
//  - behind THEN, ELSE, RESTORE, RESUME, RETURN, RUN and EDIT, one number;
//  - behind LIST, LLIST and DELETE, a range: 100-200, -200 or 100-;
//  - a number compared with ERL by a relational operator, in either order
//    (ERL >= 100, 100 = ERL): the interpreter's own renumbering misses the
//    second order and so breaks the error handler that uses it.  Compared
//    by < or > with a number that is no line, such as ERL > 425, the number
//    is the boundary between two lines (see ErlBoundary).
//
// The keywords are those of common/line_references.h but CHAIN, whose
// number is a line of the program it loads.  They are found in any letter
// case, and only where they begin a word: XGOTO 10 is a name and a number,
// but a number may run into the word behind it (THEN 100ELSE 200).  A keyword written together with its
// number (GOTO100) counts as both.  Nothing inside a string literal, a
// comment (REM, ') or the items of a DATA statement is a reference.
//
// The interpreter reads blanks and tabs between digits as nothing, so
// ON X GOTO 10, 20 30 refers to lines 10 and 2030.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_references.h"

namespace kv::renum {

// A value above every line number, for a number too long to be one.
inline constexpr std::int32_t kNoSuchLine = 65536;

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
  // The keyword the number belongs to: ERL for a number compared with it,
  // whichever stands first.
  const LineKeyword* keyword = nullptr;
  // Behind GOTO or GOSUB of an ON statement (ON X GOTO 10,20, ON KEY(1)
  // GOSUB 50), and of ON ERROR GOTO.
  bool in_on_statement = false;
  bool after_on_error = false;
  bool operator==(const LineReference&) const = default;
};

// Whether a reference is reported as one to a line that does not exist,
// given whether the program has a line of its number: a 0 that names no
// line is none, and a number that ERL is compared with by < or > is a
// boundary between lines, which need not be a line.
inline bool is_undefined(const LineReference& reference, bool line_exists) {
  return !reference.zero_names_no_line && !line_exists &&
         reference.boundary == ErlBoundary::kNone;
}

// The report of a reference to no line, "Undefined line 99 in 140": its
// number as `written` in the record (without the blanks between its
// digits and without leading zeros) and the line that holds it.
std::string undefined_line(std::string_view written, std::string_view in_line);

// The references of the record from `from` on (the start of its text,
// behind its line number), in the order they stand.
std::vector<LineReference> find_references(std::string_view record,
                                           std::size_t from);

}  // namespace kv::renum

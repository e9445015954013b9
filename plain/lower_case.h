// Reference keywords written in lower case.  Without /L kv-plain does not
// see them, so the lines they jump to would lose their numbers and the
// program would no longer run: such a run is refused when a line that one
// of them needs would lose its number, and otherwise warns about the first
// record that holds one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_references.h"
#include "plain/scan.h"

namespace kv::plain {

// Whether the record holds a reference keyword (one of those the scan
// reads: GOTO or GO TO, GOSUB or GO SUB, THEN, ELSE, RESUME, RETURN,
// RESTORE, RUN, ERL, DELETE, CHAIN) written with a lower-case letter, as a
// word of its own, in its code: not in a string literal, a comment or the
// items of a DATA statement.  Tabs count as blanks.
bool has_lower_case_keyword(std::string_view record);

// The two steps of that test, for a record without tabs, so that a walk
// over the record that finds its keywords anyway can take the first step
// on the way.  First: whether `match` is such a keyword as a word of its
// own, wherever it stands in `record`.
bool is_lower_case_keyword(std::string_view record,
                           const LineKeywordMatch& match);
// Then, for a record that holds one somewhere: whether one stands in its
// code.
bool has_lower_case_keyword_in_code(std::string_view record);

// What a run without /L must know of the keywords in lower case: the lines
// they refer to, read as /L would read them, and the program's lines, so
// that a line that one of them needs and that would lose its number is
// found.
class LowerCaseReferences {
 public:
  // One record as read, in the file's order.
  void take(std::string_view read);
  // The first line of the program, in its order, that a keyword in lower
  // case needs to keep its number (it is referred to, or is the first line
  // past a threshold or past a number that no line has) and that `kept`,
  // the references that the scan read once pass 1 has settled them, does
  // not keep; none when every one keeps it anyway.
  std::optional<std::int32_t> first_lost(const ReferencedLines& kept) const;

 private:
  ScanState needed_;
  std::vector<std::int32_t> lines_;  // the numbered lines, rising
  std::string copy_, upper_;
};

}  // namespace kv::plain

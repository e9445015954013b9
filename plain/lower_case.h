// Reference keywords written in lower case.  Without /L kv-plain does not
// see them, so the lines they jump to lose their numbers and the program
// no longer runs; the run warns about the first record that holds one.
#pragma once

#include <string_view>

#include "common/line_references.h"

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

}  // namespace kv::plain

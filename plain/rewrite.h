// The rewrite options that change a record on its way to the output:
// comment removal (/C) and the RETURN rework (/R).
#pragma once

#include <optional>
#include <string>

#include "plain/comment.h"
#include "plain/options.h"

namespace kv::plain {

// Cuts the record right behind its comment form (the form stays, the
// comment text and the line end go) and tells which comment it cut; none
// when the record is left as it is: no comment, a first statement that is
// DATA, or a metacommand anywhere in the record.  Works on the record as it
// is, so lower-case comments are kept.
std::optional<Comment> cut_comment(std::string& record);

// Decides what becomes of a record that `cut_comment` has cut at `comment`:
// true when the record is to be dropped (a line that held only a comment and
// loses its number), otherwise the record may be shortened further, to the
// code in front of the comment.  `referenced`: whether the record's line
// number is one that some statement refers to.
bool settle_comment(std::string& record, const Comment& comment,
                    const Options& options, bool referenced);

// Rewrites each RETURN statement of the record into a jump to the shared
// RETURN on line 2.  "GOTO 2" has the length of "RETURN", so the record
// keeps its length.  Left as they are: RETURN with a line number, RETURN in
// a string literal or in the items of a DATA statement, the letters RETURN
// inside a longer name, and a RETURN with nothing but blanks behind it.
void replace_returns(std::string& record, const Options& options);

}  // namespace kv::plain
